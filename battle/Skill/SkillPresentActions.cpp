// What a skill plays and gives outside the fight itself: sounds, the master's view animations and
// slots, drops, and the hero's events to the scripts (the UI bridge hands them on late in the
// frame).
#include "battle/Skill/SkillActionFamilies.h"

#include <algorithm>

#include "app/Debug/Dbg.h"
#include "battle/Global/DropItemCreateBuffer.h"
#include "battle/Global/FactoryDropItemSystem.h"
#include "battle/Global/PlaySoundBuffer.h"
#include "battle/UI/UIEventToTS.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using app::ESkillAction;
using platform::ecs::Entity;

namespace {

// Goes to the global queue and not to the master, so it needs no check of the master and passes no
// position.
void PlaySound(const SkillActionContext& c) { c.ToGlobal(PlaySoundBuffer{c.Int(1), false, false}); }

// Appends instead of setting, so several view actions of one skill stay side by side in the
// master's buffer.
void View(const SkillActionContext& c, HybridActionBuffer action) {
    c.AppendEnabled(c.L.Rules.HybridActions, c.Master, action);
}

// Serves both the chosen animation and the idle one; P1 is read only for the first, and idle
// leaves AttachId at its default.
void PlayAnimation(const SkillActionContext& c, HybridActionType type) {
    if (!c.IsCreature(c.Master)) {
        app::Dbg::LogError("Skill Action: PlayAnimation Error, 目标不是Creature");
        return;
    }
    HybridActionBuffer a;
    a.HybridActionType = type;
    if (type == HybridActionType::PlayAnimation) a.AttachId = c.Int(1);
    View(c, a);
}

// P2 is the slot and P1 the attached id, the same crossed order as in ShootBulletPrefabSlot.
void PlayEffectPrefabSlot(const SkillActionContext& c) {
    HybridActionBuffer a;
    a.HybridActionType = HybridActionType::SlotPlayEffect;
    a.SlotId = c.Int(2);
    a.AttachId = c.Int(1);
    a.FloatValue = c.Num(3);
    View(c, a);
}

// Hands over the target entity and the target point together, both taken from the entry being run.
void ShootBulletPrefabSlot(const SkillActionContext& c) {
    HybridActionBuffer a;
    a.HybridActionType = HybridActionType::SlotShootBullet;
    a.SlotId = c.Int(2);
    a.AttachId = c.Int(1);
    a.Target = c.Entry.Entity;
    a.TargetPos = c.TargetPos;
    View(c, a);
}

// Does nothing, and logs nothing, for a master other than the local hero.
void SetWeaponActive(const SkillActionContext& c) {
    if (!c.IsLocalHero(c.Master)) return;
    HybridActionBuffer a;
    a.HybridActionType = HybridActionType::SetWeaponActive;
    a.Value = c.On(1);
    View(c, a);
}

DropItemCreateBuffer Drop(const SkillActionContext& c, int32_t id, int32_t count, float range) {
    DropItemCreateBuffer d;
    d.DropItemId = id;
    d.Pos = c.TargetPos;
    d.Count = count;
    d.RandomRange = range;
    return d;
}

// A count below 1 is read as 1, so a row that leaves P2 at zero still drops one item.
void DropItem(const SkillActionContext& c) { c.ToGlobal(Drop(c, c.Int(1), std::max(1, c.Int(2)), 0.5f)); }

// P1 is a share of the hero's NeedExp, split into a drawn number of pieces between P2 and P3. With
// NeedExp 200, P1 = 0.5 and 4 pieces, the total is 100 and each piece holds 25.
void DropExp(const SkillActionContext& c) {
    const LocalPlayerTag* hero = c.X.LocalPlayers.TryGet(c.Master);
    if (!hero) return;
    const float total = c.Num(1) * static_cast<float>(hero->NeedExp);
    // Written as a negated comparison so that a NaN total is turned away along with zero and
    // negative ones.
    if (!(total > 0)) return;
    const int32_t low = c.Int(2);
    // A range given upside down is read as the single count at its low end.
    const int64_t span = std::max<int64_t>(0, static_cast<int64_t>(c.Int(3)) - low);
    // Drawn even when the span is zero, so the width of the range does not change how many numbers
    // are used up.
    const uint32_t drawn = c.Random.Step();
    // Multiplying and keeping the upper 32 bits scales the draw to 0 up to span - 1, so P3 itself
    // is not reached. With P2 = 3, P3 = 6 and a draw of 2147483648, 3 * 0.5 gives 1 after the
    // shift and n is 4; the highest possible is 5.
    const int64_t n = low + static_cast<int64_t>((static_cast<uint64_t>(drawn) * static_cast<uint64_t>(span)) >> 32);
    // Also keeps the division below from a zero or negative count.
    if (n < 1) return;
    const int32_t each = platform::engine::SaturatingCast<int32_t>(total / static_cast<float>(n));
    // The item kind follows from the size of one piece, not from the total; the amount itself
    // travels in DynamicParam1.
    DropItemCreateBuffer d = Drop(c, FactoryDropItemSystem::GetExpDropItemId(each), 1, 2);
    d.DynamicParam1 = each;
    // Queues n requests with a count of 1 each, not one request with a count of n.
    for (int64_t i = 0; i < n; ++i) c.ToGlobal(d);
}

// Needs the local hero and an event buffer on it; otherwise the event is dropped silently. Param1
// is a double, which holds both the whole and the float parameters exactly.
void ToScripts(const SkillActionContext& c, UIEventToTS type, double param1) {
    if (!c.IsLocalHero(c.Master) || !c.X.UIEvents.HasBuffer(c.Master)) return;
    UIUpdateBuffer e;
    e.Type = type;
    e.Param1 = param1;
    c.Writer.AppendToBuffer(c.Key, c.Master, e);
}

}  // namespace

// True says that the action is one of these, not that something was played or dropped.
bool RunSkillPresentAction(const SkillActionContext& c) {
    switch (c.A.Action) {
        case ESkillAction::PlaySound: PlaySound(c); return true;
        case ESkillAction::PlayAnimation: PlayAnimation(c, HybridActionType::PlayAnimation); return true;
        case ESkillAction::PlayAnimationIdle: PlayAnimation(c, HybridActionType::PlayIdle); return true;
        case ESkillAction::PlayEffectPrefabSlot: PlayEffectPrefabSlot(c); return true;
        case ESkillAction::ShootBulletPrefabSlot: ShootBulletPrefabSlot(c); return true;
        case ESkillAction::SetWeaponActive: SetWeaponActive(c); return true;
        case ESkillAction::DropItem: DropItem(c); return true;
        case ESkillAction::DropExp: DropExp(c); return true;
        case ESkillAction::SmallMonsterToElite: ToScripts(c, UIEventToTS::SmallMonsterToElite, 0); return true;
        case ESkillAction::TS_MaxSkillTypeCount: ToScripts(c, UIEventToTS::TS_MaxSkillTypeCount, c.Int(1)); return true;
        case ESkillAction::TS_MissionTimeRate: ToScripts(c, UIEventToTS::TS_MissionTimeRate, c.Num(1)); return true;
        case ESkillAction::TS_UpgradeReselect: ToScripts(c, UIEventToTS::TS_UpgradeReselect, c.Int(1)); return true;
        case ESkillAction::TS_TotalReselect: ToScripts(c, UIEventToTS::TS_TotalReselect, c.Int(1)); return true;
        case ESkillAction::TS_UpgradeLearnSkillCount:
            ToScripts(c, UIEventToTS::TS_UpgradeLearnSkillCount, c.Int(1));
            return true;
        default: return false;
    }
}

}  // namespace battle
