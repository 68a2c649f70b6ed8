// The writing side of BuffHelper: requests, their application, removals, element buffs and the
// buff effects at hit time.
#include <array>

#include "app/Debug/Dbg.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/BuffWalk.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using buffwalk::Walk;
using Entity = platform::ecs::Entity;

namespace {

void SendEvent(RuleWriter& writer, Entity buff, EBuffUpdate event) {
    writer.AppendEnabled(buff, BuffUpdateBuffer{event});
}

}  // namespace

// Only queues a request on the global entity. AddBuff takes the same CreateBuffData and makes the
// decisions: whether the master accepts buffs, whether the id is configured, and whether a buff
// already there is overlapped instead. A queued request may therefore end without a new buff.
void BuffHelper::AppendCreateBuffData(Entity global, int32_t addBuffId, Entity master, Entity attacker,
                                      float contTime, EBuffFrom from, int32_t fromId, RuleWriter writer) {
    writer.Append(global, CreateBuffData(master, addBuffId, attacker, contTime, from, fromId));
}

void BuffHelper::AddBuff(GlobalAspect& global, const CacheAspect& cache, const CreateBuffData& data,
                         const RuleLookups& l, CommandBuffer& buffer) {
    const Entity m = data.Master;
    // Both tests are needed: the component can be present but switched off, and then buffs are
    // accepted as usual.
    if (l.DisableBuff.HasComponent(m) && l.DisableBuff.IsEnabled(m)) return;
    BuffConfig row;
    if (!cache.GetBuffConfig(data.BuffId, row)) return;

    RuleWriter writer(buffer);
    // A buff already on the master is told to overlap rather than being created twice. The loop
    // does not stop at the first match, because later entries may still have to be removed for
    // sharing the group.
    bool exists = false;
    const auto list = l.BuffLists.TryGet(m);
    if (list.IsCreated()) {
        for (int32_t i = list.Length() - 1; i >= 0; --i) {
            const Entity b = list[i].Value;
            const BuffProperties* p = l.Buffs.TryGet(b);
            if (!p) continue;
            // Buffs of one non-zero group exclude each other. With buff 10 of group 5 on the
            // master, a request for buff 11 of group 5 sends Remove to 10 and then creates 11.
            // Group 0 means no group, so without that test all ungrouped buffs would push each
            // other out.
            if (row.Group != 0 && p->Group == row.Group && p->BuffId != row.Id) SendEvent(writer, b, EBuffUpdate::Remove);
            if (p->BuffId == row.Id) {
                SendEvent(writer, b, EBuffUpdate::Overlap);
                exists = true;
            }
        }
    }
    if (exists) return;
    FactoryHelper::CreateBuff(m, data, global, cache, l, buffer);
}

void BuffHelper::RemoveAllBuff(Entity creature, RuleWriter writer, const RuleLookups& l) {
    const auto list = l.BuffLists.TryGet(creature);
    if (!list.IsCreated()) return;
    // An entry whose entity has no BuffTag is skipped, so no event is written to something that is
    // not, or no longer, a buff. The loop only records events and leaves the list itself alone.
    for (const BuffEntities& b : list)
        if (l.Tags.HasComponent(b.Value)) SendEvent(writer, b.Value, EBuffUpdate::Remove);
}

void BuffHelper::RemoveBuffByFrom(Entity creature, EBuffFrom from, int32_t fromId, RuleWriter writer,
                                  const RuleLookups& l) {
    // Both parts of the source must be given. Without this guard a call with None or 0 would
    // remove the buffs whose tag carries just those values, instead of doing nothing.
    if (from == EBuffFrom::None || fromId == 0) return;
    const auto list = l.BuffLists.TryGet(creature);
    if (!list.IsCreated()) return;
    for (const BuffEntities& b : list) {
        const BuffTag* tag = l.Tags.TryGet(b.Value);
        if (tag && tag->From == from && tag->FromId == fromId) SendEvent(writer, b.Value, EBuffUpdate::Remove);
    }
}

void BuffHelper::RemoveBuffById(int32_t buffId, Entity creature, RuleWriter writer, const RuleLookups& l) {
    const auto list = l.BuffLists.TryGet(creature);
    if (!list.IsCreated()) return;
    for (const BuffEntities& b : list) {
        const BuffTag* tag = l.Tags.TryGet(b.Value);
        if (tag && tag->BuffId == buffId) SendEvent(writer, b.Value, EBuffUpdate::Remove);
    }
}

void BuffHelper::AddElementBuff(int32_t elementId, Entity attacker, Entity hitCreature, const GlobalAspect& global,
                                const CacheAspect& cache, const RuleLookups& l, CommandBuffer& buffer) {
    ElementConfig element;
    // An element without a positive BuffId has no buff to give, so nothing is requested for it.
    if (!cache.GetElementConfig(static_cast<app::EElement>(elementId), element) || element.BuffId <= 0) return;
    // A creature that already has the advanced buff does not get the basic one again.
    if (!element.AllowOverlap && CheckHasBuffId(element.AdvBuffId, hitCreature, l)) return;
    // The duration bonus comes from the attacker's buffs for this element, not from those of the
    // creature hit. The scaled time travels in the request, so it is fixed at the moment of the
    // hit.
    const float f = GetBuffAddFactor(attacker, BuffType::AddElementBuffDuration, elementId, 0, 0, false, l);
    BuffConfig row;
    if (!cache.GetBuffConfig(element.BuffId, row)) return;
    AppendCreateBuffData(global.Entity, element.BuffId, hitCreature, attacker, CalcFactor(row.Duration, f),
                         EBuffFrom::Element, elementId, RuleWriter(buffer));
}

// The form for jobs: configs are read through the lookup and the request goes through the parallel
// writer under the caller's sort key.
void BuffHelper::AddElementBuff(int32_t elementId, Entity attacker, Entity hitCreature, Entity global,
                                Entity cacheEntity, const CacheHelper::Lookup& cache, const RuleLookups& l,
                                CommandBuffer::ParallelWriter writer, int32_t sortKey) {
    ElementConfig element;
    if (!CacheHelper::GetElementConfig(static_cast<app::EElement>(elementId), cacheEntity, cache, element) ||
        element.BuffId <= 0)
        return;
    const float f = GetBuffAddFactor(attacker, BuffType::AddElementBuffDuration, elementId, 0, 0, false, l);
    BuffConfig row;
    if (!CacheHelper::GetBuffConfig(element.BuffId, cacheEntity, cache, row)) return;
    AppendCreateBuffData(global, element.BuffId, hitCreature, attacker, CalcFactor(row.Duration, f),
                         EBuffFrom::Element, elementId, RuleWriter(writer, sortKey));
}

// Each applicable buff rolls against its own TempData in walk order, the creature's own buffs
// before those of its summoners, and the first success ends the walk. Two buffs of 0.5 thus give
// 0.75 in total, the second counting only when the first fails. On failure attachInt is 0.
bool BuffHelper::CheckBuffProb(Entity creature, app::RandomSeed& random, BuffType buffType, int32_t& attachInt,
                               const RuleLookups& l) {
    attachInt = 0;
    bool success = false;
    Walk(creature, buffType, false, 0, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffCommonData* d = l.Common.TryGet(buff);
        if (!d) return false;
        if (!(random.NextFloat() < d->TempData)) return false;
        attachInt = d->AttachInt;
        success = true;
        return true;
    });
    return success;
}

int32_t BuffHelper::WalkAttachElement(Entity attacker, GlobalAspect& global, const RuleLookups& l) {
    int32_t element = 0;
    Walk(attacker, BuffType::AttachElement, false, 0, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffAttachElement* a = l.AttachElements.TryGet(buff);
        if (!a || !l.AttachElements.IsEnabled(buff)) return false;
        // The roll comes before the values are looked at, so a buff without a usable value still
        // uses up a random number. Moving the check up would shift the rolls that follow.
        if (!(global.Random->NextFloat() < a->Prob)) return false;
        std::array<int32_t, 4> values{};
        uint32_t n = 0;
        // Packs the positive values to the front so that the draw is even among them: 3, 0, 5, 0
        // becomes 3, 5 with n = 2, and each has one chance in two. With n = 0 the walk goes on to
        // the next buff, as there is nothing to draw from.
        for (int32_t v : {a->Value1, a->Value2, a->Value3, a->Value4})
            if (v > 0) values[n++] = v;
        if (n == 0) return false;
        element = values[global.Random->NextIndex(n)];
        return true;
    });
    return element;
}

bool BuffHelper::WalkExecutionBuff(Entity attacker, GlobalAspect& global, Entity hitCreature, float damageResult,
                                   int32_t& effectId, const RuleLookups& l) {
    effectId = 0;
    const CreatureProperties* h = l.Creatures.TryGet(hitCreature);
    if (!h) return false;
    // Judges the health left after this hit, not before it. With 100 of 200 HP and 80 damage, 20
    // remain, a fraction of 0.1, which passes a CheckFloatMax of 0.15 but not one of 0.1, since
    // the comparison is strict.
    const float remaining = static_cast<float>(h->CurHp) - damageResult;
    if (remaining <= 0) return false;  // the hit kills anyway
    const float fraction = remaining / static_cast<float>(h->MaxHp);
    bool executed = false;
    Walk(attacker, BuffType::ExecutionEnemy, false, 0, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffCommonData* d = l.Common.TryGet(buff);
        if (!d || !(fraction < d->CheckFloatMax)) return false;
        // Elites and bosses are exempt unless the buff allows them, through CheckInt1 and
        // CheckInt2 in turn. These tests come before the roll, so an exempt target uses no random
        // number.
        if (h->Type == app::ECreatureType::Elite && d->CheckInt1 == 0) return false;
        if (h->Type == app::ECreatureType::Boss && d->CheckInt2 == 0) return false;
        if (!(d->TempData > 0)) return false;
        if (!(global.Random->NextFloat() < d->TempData)) return false;
        effectId = d->AttachInt;
        executed = true;
        return true;
    });
    return executed;
}

// The buff sits on the creature that was hit, but the healing goes to the Attacker stored in the
// buff, provided it still has creature data. Damage 20 with a Factor of 0.5 queues a cure of 10.
void BuffHelper::WalkTransfusionBuff(Entity hitCreature, int32_t damageResult, CommandBuffer& buffer,
                                     const RuleLookups& l) {
    RuleWriter writer(buffer);
    Walk(hitCreature, BuffType::Transfusion, false, 0, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffTransfusion* t = l.Transfusions.TryGet(buff);
        if (!t || !l.Transfusions.IsEnabled(buff) || !l.Creatures.HasComponent(t->Attacker)) return false;
        const int32_t heal =
            platform::engine::SaturatingCast<int32_t>(t->Factor * static_cast<float>(damageResult));
        if (heal < 1) return false;
        CreatureDataProcess cure;
        cure.Type = ECreatureDataProcess::Cure;
        cure.AddValue = static_cast<float>(heal);
        writer.AppendEnabled(t->Attacker, cure);
        // False keeps the walk going, so several such buffs each send their own cure.
        return false;
    });
}

void BuffHelper::WalkReturnDamageBuff(Entity master, Entity attacker, GlobalAspect& global, CommandBuffer& buffer,
                                      const RuleLookups& l) {
    Walk(master, BuffType::ReturnDamage, false, 0, l, MaxChainDepth, [&](Entity h, Entity buff) {
        const BuffCommonData* d = l.Common.TryGet(buff);
        if (!d) return false;
        // The shield is looked for on h, the creature at this level of the walk. For a buff
        // inherited from a summoner that is the summoner, not the master.
        if (d->CheckBool1 && !CreatureHelper::CheckHasShield(h, l)) return false;
        if (!(d->TempData > 0)) return false;
        if (!(global.Random->NextFloat() < d->TempData)) return false;
        const platform::ecs::EntityTransform* target = l.Transforms.TryGet(attacker);
        if (d->AttachInt < 1 || !target) return false;
        BulletCreateBuffer bullet;
        bullet.BulletId = d->AttachInt;
        // Indexing without a check holds because the walk visits only levels that have
        // CreatureProperties. The bullet uses the attack values of the buff's owner and names that
        // owner as its parent.
        bullet.AtkValue = l.Creatures[h].AtkValue;
        // The bullet starts at the attacker's own position and is bound to it as forced target.
        bullet.ShootPos = target->Position;
        bullet.ParentCreature = h;
        bullet.ForceHitCreature = attacker;
        bullet.DisableSplit = true;
        buffer.AppendToBuffer(global.Entity, bullet);
        return false;
    });
}

}  // namespace battle
