/*
 * Drains the hero's pickup queue in two stages. The loop handles the entries in order: map items
 * and skill triggers first, then the action, which either records its commands at once or adds to
 * the local sums of healing, gold and experience. After the loop the sums that are above zero
 * become one request or event each. The queue is emptied only at the very end, so each early
 * return leaves the entries for a later frame.
 */
#include "battle/Player/PlayerPickupSystem.h"

#include <algorithm>
#include <limits>

#include "app/Debug/Dbg.h"
#include "app/Game/ESkillTrigger.h"
#include "app/Utility/MathHelper.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/PickupMagnetTag.h"
#include "battle/Player/PickupSkillTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using app::EDropItemAction;
using app::ESkillTrigger;
using platform::ecs::Entity;

// The sum is formed in 64 bits, where two int32 values cannot overflow, and only then clamped:
// 2147483647 + 1 stays 2147483647.
int32_t PlayerPickupSystem::AddSaturated(int32_t total, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(total) + amount;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// An amount of 7 with a factor of 0.5 gives 10.5 and so 10. The way through float means that
// amounts above 16777216 may lose single units.
int32_t PlayerPickupSystem::Scaled(int32_t amount, float addFactor) {
    return platform::engine::SaturatingCast<int32_t>(BuffHelper::CalcFactor(static_cast<float>(amount), addFactor));
}

void PlayerPickupSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Heroes_ = Query<const LocalPlayerTag, platform::ecs::Buffer<PickupBuffer>, platform::ecs::Buffer<PlayerMapItemInfo>,
                    const platform::ecs::EntityTransform>();
    Dead_ = Lookup<InDeadTag>();
    Rules_ = RuleLookups(GetWorld());
}

void PlayerPickupSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Entity globalEntity = global->Entity;
    platform::ecs::CommandBuffer& cmd = Commands();

    Heroes_.ForEach([&](Entity hero, const LocalPlayerTag&, platform::ecs::DynamicBuffer<PickupBuffer> pickups,
                        platform::ecs::DynamicBuffer<PlayerMapItemInfo> mapItems,
                        const platform::ecs::EntityTransform& transform) {
        // Returns before the queue is cleared or switched off, which is what keeps a dead hero's
        // entries.
        if (Dead_.HasComponent(hero) && Dead_.IsEnabled(hero)) return;
        const CreatureProperties* creature = Rules_.Creatures.TryGet(hero);
        if (!creature) return;
        // A copy, so every entry of this frame works with the same hit points and attack value,
        // whatever the triggers do in between.
        const CreatureProperties c = *creature;
        auto event = [&](UIEventToTS type, double p1 = 0, double p2 = 0) {
            cmd.AppendToBuffer(hero, UIUpdateBuffer{type, p1, p2, 0, 0});
        };
        auto trigger = [&](SkillTriggerData data) { SkillHelper::DoSkillTrigger(hero, data, cmd, Rules_); };

        float hp = 0;
        int32_t gold = 0;
        int32_t exp = 0;
        for (int32_t index = 0; index < pickups.Length(); ++index) {
            const PickupBuffer e = pickups[index];
            // Runs backwards because RemoveAt shifts the later elements down; going forwards would
            // skip the one after each removal. Duplicates of the id are all removed, with one
            // event each.
            for (int32_t i = mapItems.Length() - 1; i >= 0; --i) {
                if (mapItems[i].Value.DropItemId != e.DropItemId) continue;
                mapItems.RemoveAt(i);
                event(UIEventToTS::OnPickupMapItem, e.DropItemId);
            }
            SkillTriggerData picked(ESkillTrigger::OnPickupItem);
            picked.IntValue1 = e.DropItemId;
            trigger(picked);

            switch (e.Action) {
                case EDropItemAction::None:
                case EDropItemAction::AddSkillUI: break;
                case EDropItemAction::GoldBox: event(UIEventToTS::GoldBox); break;
                case EDropItemAction::SkillBox: event(UIEventToTS::SkillGox); break;
                case EDropItemAction::AddHp: {
                    // Only summed here, so the ratio sent to the skills is the one before healing:
                    // 30 of 120 hit points gives 0.25, and a second heal in the same frame reports
                    // 0.25 again.
                    hp += static_cast<float>(e.Param1);
                    SkillTriggerData healed(ESkillTrigger::OnPickupHp);
                    const float maxHp = static_cast<float>(c.MaxHp);
                    // No ratio of a maximum that is not there.
                    healed.FloatValue1 = maxHp > 0 ? static_cast<float>(c.CurHp) / maxHp : 0.0f;
                    trigger(healed);
                    break;
                }
                case EDropItemAction::AddGold:
                    gold = AddSaturated(gold, app::MathHelper::ToInt(e.Param1));
                    trigger(SkillTriggerData(ESkillTrigger::OnPickupGold));
                    break;
                case EDropItemAction::AddExp:
                    exp = AddSaturated(exp, app::MathHelper::ToInt(e.Param1));
                    trigger(SkillTriggerData(ESkillTrigger::OnPickupExp));
                    break;
                case EDropItemAction::Magnet:
                    // The tag is set whole, so of two magnets collected in one frame the later one
                    // counts.
                    cmd.SetComponent(hero, PickupMagnetTag{static_cast<float>(e.Param1)});
                    cmd.SetComponentEnabled<PickupMagnetTag>(hero, true);
                    break;
                case EDropItemAction::CastSkill: {
                    const int32_t id = app::MathHelper::ToInt(e.Param1);
                    const float time = static_cast<float>(e.Param2);
                    // Ids below 1 name no skill; the entry ends here, after its map items and
                    // pickup trigger have been dealt with.
                    if (id < 1) break;
                    SkillHelper::AddSkill(globalEntity, hero, id, c.AtkValue, transform.Position, cmd);
                    // The timer starts at 0 and PlayerPickupSkillSystem counts it up. With a time
                    // of 0 or less no timer is recorded, so this entry does not schedule the
                    // skill's removal.
                    if (time > 0) {
                        cmd.SetComponent(hero, PickupSkillTag{id, time, 0});
                        cmd.SetComponentEnabled<PickupSkillTag>(hero, true);
                    }
                    break;
                }
                case EDropItemAction::AddItem:
                    event(UIEventToTS::AddItem, e.DropItemId, static_cast<double>(static_cast<int32_t>(e.FromCreatureType)));
                    break;
                // An unknown action is logged and otherwise ignored; the entries after it are
                // still applied.
                default:
                    app::Dbg::LogError("PlayerPickupJob error, 不存在的action:{0}", static_cast<int32_t>(e.Action));
                    break;
            }
        }

        if (hp > 0) {
            CreatureDataProcess cure;
            cure.Type = ECreatureDataProcess::Cure;
            cure.AddPercent = hp;
            cmd.AppendToBuffer(hero, cure);
            cmd.SetBufferEnabled<CreatureDataProcess>(hero, true);
        }
        // Scaling the sum rather than each entry loses less to truncation: three pickups of 1 gold
        // at a factor of 0.5 give 4.5 and so 4, while scaled singly they would give 1 each, 3 in
        // all.
        if (gold > 0) {
            const float s = BuffHelper::GetBuffAddFactor(hero, app::BuffType::AddGold, 0, 0, 0, false, Rules_);
            event(UIEventToTS::Gold, Scaled(gold, s));
        }
        if (exp > 0) {
            const float s = BuffHelper::GetBuffAddFactor(hero, app::BuffType::AddExpFactor, 0, 0, 0, false, Rules_);
            event(UIEventToTS::Exp, Scaled(exp, s));
        }
        // The queue is emptied in place, at once, while switching it off goes through the command
        // buffer.
        pickups.Clear();
        cmd.SetBufferEnabled<PickupBuffer>(hero, false);
    });
}

}  // namespace battle
