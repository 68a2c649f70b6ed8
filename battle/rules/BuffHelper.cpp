/*
 * Answers questions about a creature's buffs and scales values by the answers, changing no buff.
 * The sums hand a small callback to the shared walk, which runs it on each applicable buff; the
 * callback tests the buff's own conditions against the caller's values and adds its share to a
 * local total. The plain tests loop over the creature's own list instead and look at no summoner.
 * The Calc functions sit on top: they apply the creature's own property factor first, then the
 * summed buff factor. All data comes in through the lookups, so calls share no state.
 */
#include "battle/rules/BuffHelper.h"

#include <limits>

#include "app/Debug/Dbg.h"
#include "battle/rules/BuffWalk.h"

namespace battle {

using buffwalk::PassInt;
using buffwalk::Walk;
using Entity = platform::ecs::Entity;

// Factor 0.25 turns 10 into 12.5, and factor -1 or lower gives 0. The early return matters for an
// infinite value, because infinity times 0 would be NaN.
float BuffHelper::CalcFactor(float sourceValue, float addFactor) {
    const float k = 1.0f + addFactor;
    // Written as a negated test so a NaN factor also gives 0.
    if (!(k > 0.0f)) return 0.0f;
    return sourceValue * k;
}

// A creature without CreatureProperties has no buff that applies, since the shared rule needs
// those properties to decide.
bool BuffHelper::CheckBuffTag(BuffType buffType, Entity creature, Entity buff, bool checkingParent,
                              int32_t fromMonsterId, const RuleLookups& l) {
    const CreatureProperties* props = l.Creatures.TryGet(creature);
    if (!props) return false;
    return buffwalk::Applies(buffType, *props, buff, checkingParent, fromMonsterId, l);
}

// Factors add up rather than multiply: buffs of 0.2 and 0.3 give 0.5, which the caller applies
// once through CalcFactor.
float BuffHelper::WalkAddFactor(Entity creature, BuffType buffType, int32_t checkTargetInt1, int32_t checkTargetInt2,
                                float checkFloat, bool checkTargetBool, const RuleLookups& l, bool checkingParent,
                                int32_t fromMonsterId) {
    float sum = 0;
    Walk(creature, buffType, checkingParent, fromMonsterId, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffCommonData* d = l.Common.TryGet(buff);
        if (!d || !PassInt(d->CheckInt1, checkTargetInt1) || !PassInt(d->CheckInt2, checkTargetInt2)) return false;
        // Only a buff that sets CheckBool1 asks for the flag; the others count whether it is true
        // or false.
        if (d->CheckBool1 && !checkTargetBool) return false;
        // A bound of 0 or less is open. Both bounds are inclusive, so with a range of 0.3 to 0.5
        // the values 0.3 and 0.5 both count.
        if (d->CheckFloatMin > 0 && checkFloat < d->CheckFloatMin) return false;
        if (d->CheckFloatMax > 0 && checkFloat > d->CheckFloatMax) return false;
        sum += d->AddFactor;
        // False keeps the walk going, so a buff that fails its conditions is skipped without
        // ending the sum.
        return false;
    });
    return sum;
}

// Sums AddValue with the two int conditions alone; the float bounds and CheckBool1 of a buff are
// not looked at here.
float BuffHelper::GetBuffAddValue(Entity creature, BuffType buffType, int32_t checkTargetInt1,
                                  int32_t checkTargetInt2, const RuleLookups& l, bool checkingParent,
                                  int32_t fromMonsterId) {
    float sum = 0;
    Walk(creature, buffType, checkingParent, fromMonsterId, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffCommonData* d = l.Common.TryGet(buff);
        if (d && PassInt(d->CheckInt1, checkTargetInt1) && PassInt(d->CheckInt2, checkTargetInt2)) sum += d->AddValue;
        return false;
    });
    return sum;
}

namespace {

// One buff's share of a GetBuffFactorAndValue sum.
void AddFactorAndValue(const BuffCommonData* d, int32_t checkTargetInt1, int32_t checkTargetInt2, float checkFloat,
                       bool checkTargetBool, BuffHelper::FactorAndValue& sum) {
    if (!d || !PassInt(d->CheckInt1, checkTargetInt1) || !PassInt(d->CheckInt2, checkTargetInt2)) return;
    if (d->CheckBool1 && !checkTargetBool) return;
    // The lower bound is exclusive here, unlike GetBuffAddFactor.
    if (d->CheckFloatMin > 0 && checkFloat <= d->CheckFloatMin) return;
    // The upper bound stays inclusive: with a range of 0.3 to 0.5, 0.3 is refused and 0.5 counts.
    if (d->CheckFloatMax > 0 && checkFloat > d->CheckFloatMax) return;
    sum.Factor += d->AddFactor;
    sum.Value += d->AddValue;
    sum.Temp += d->TempData;
}

}  // namespace

BuffHelper::FactorAndValue BuffHelper::WalkFactorAndValue(Entity creature, BuffType buffType, int32_t checkTargetInt1,
                                                          int32_t checkTargetInt2, float checkFloat,
                                                          bool checkTargetBool, const RuleLookups& l,
                                                          bool checkingParent, int32_t fromMonsterId) {
    FactorAndValue sum;
    Walk(creature, buffType, checkingParent, fromMonsterId, l, MaxChainDepth, [&](Entity, Entity buff) {
        AddFactorAndValue(l.Common.TryGet(buff), checkTargetInt1, checkTargetInt2, checkFloat, checkTargetBool, sum);
        return false;
    });
    return sum;
}

void BuffHelper::GetTwoBuffFactorAndValue(Entity creature, BuffType first, BuffType second, bool checkTargetBool,
                                          const RuleLookups& l, FactorAndValue& sumFirst, FactorAndValue& sumSecond) {
    // Both results are cleared first because AddFactorAndValue only adds, so whatever the caller
    // left in them would otherwise be counted.
    sumFirst = {};
    sumSecond = {};
    buffwalk::WalkTwo(creature, first, second, l, MaxChainDepth, [&](Entity buff, bool isFirst) {
        // With checkFloat at 0, a buff with a positive CheckFloatMin never counts, while a
        // positive CheckFloatMax always lets it through.
        AddFactorAndValue(l.Common.TryGet(buff), 0, 0, 0, checkTargetBool, isFirst ? sumFirst : sumSecond);
    });
}

void BuffHelper::GetBuffAttachInt(Entity creature, BuffType buffType, int32_t checkTargetInt1,
                                  int32_t checkTargetInt2, int32_t checkTargetInt3, const RuleLookups& l,
                                  IdList& out, bool checkingParent, int32_t fromMonsterId) {
    Walk(creature, buffType, checkingParent, fromMonsterId, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffCommonData* d = l.Common.TryGet(buff);
        // AttachInt goes out as it stands, 0 included, whereas GetAppendBuffList passes on only
        // ids above 0.
        if (d && PassInt(d->CheckInt1, checkTargetInt1) && PassInt(d->CheckInt2, checkTargetInt2) &&
            PassInt(d->CheckInt3, checkTargetInt3))
            out.Add(d->AttachInt);
        return false;
    });
}

bool BuffHelper::WalkHasBuff(Entity creature, BuffType buffType, int32_t checkTargetInt1, const RuleLookups& l,
                             bool checkingParent, int32_t fromMonsterId) {
    bool found = false;
    Walk(creature, buffType, checkingParent, fromMonsterId, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffCommonData* d = l.Common.TryGet(buff);
        found = d && PassInt(d->CheckInt1, checkTargetInt1);
        // A match has to end the walk here: found is overwritten at every visit, so a later buff
        // that fails the test would turn it back to false.
        return found;
    });
    return found;
}

float BuffHelper::WalkFactorByTempPercent(BuffType buffType, float curPercent, Entity creature, const RuleLookups& l,
                                          bool checkingParent, int32_t fromMonsterId) {
    float sum = 0;
    Walk(creature, buffType, checkingParent, fromMonsterId, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffCommonData* d = l.Common.TryGet(buff);
        if (!d) return false;
        // TempData is the divisor below, so a buff with 0 is logged and left out, and the rest of
        // the sum stays finite.
        if (d->TempData == 0) {
            app::Dbg::LogError("GetBuffFactorByTempPercent error， TempData 不能为0");
            return false;
        }
        // The share grows in proportion, without whole steps. With curPercent 0.5, TempData 0.1
        // and AddFactor 0.02 it is 5 x 0.02 = 0.1; a MaxLimit of 0.08 would cut it to 0.08. The
        // limit holds for each buff, not for the sum, and 0 or less means no limit.
        float share = curPercent / d->TempData * d->AddFactor;
        if (d->MaxLimit > 0 && share > d->MaxLimit) share = d->MaxLimit;
        sum += share;
        return false;
    });
    return sum;
}

void BuffHelper::GetAppendBuffList(Entity creature, BuffType buffType, int32_t checkInt1, int32_t checkInt2,
                                   const RuleLookups& l, IdList& out, bool checkingParent, int32_t fromMonsterId) {
    Walk(creature, buffType, checkingParent, fromMonsterId, l, MaxChainDepth, [&](Entity, Entity buff) {
        const BuffAppendRandomIds* d = l.AppendIds.TryGet(buff);
        // The component can be present but switched off, and TryGet alone does not tell, so the
        // enabled state is asked separately.
        if (!d || !l.AppendIds.IsEnabled(buff)) return false;
        if (!PassInt(d->CheckInt1, checkInt1) || !PassInt(d->CheckInt2, checkInt2)) return false;
        // Empty slots may lie between filled ones: 5, 0, 7, 0 adds 5 and then 7.
        for (int32_t id : {d->Append1, d->Append2, d->Append3, d->Append4})
            if (id > 0) out.Add(id);
        return false;
    });
}

float BuffHelper::WalkDamageByEnemyBuffFactor(EDamageFrom from, int32_t fromParam, Entity attacker, Entity hitCreature,
                                              const CacheAspect& cache, const RuleLookups& l, bool checkingParent,
                                              int32_t fromMonsterId) {
    float sum = 0;
    Walk(attacker, BuffType::DamageByEnemyBuff, checkingParent, fromMonsterId, l, MaxChainDepth,
         [&](Entity, Entity buff) {
             const BuffCommonData* d = l.Common.TryGet(buff);
             if (!d) return false;
             // The walk covers the attacker's buffs, but this condition is about the target:
             // CheckInt1 names a buff type that must be in the target's own list.
             if (!CheckHasBuffType(static_cast<BuffType>(d->CheckInt1), hitCreature, l)) return false;
             // A nonzero CheckInt2 limits the bonus to bullets whose fromParam equals it. If
             // CheckInt3 is set as well, both conditions must hold.
             if (d->CheckInt2 != 0 && (from != EDamageFrom::Bullet || fromParam != d->CheckInt2)) return false;
             if (d->CheckInt3 != 0) {
                 if (from != EDamageFrom::Bullet) return false;
                 BulletConfig row;
                 // For bullets fromParam is also the config key, and CheckInt3 is compared with
                 // the row's class. When no row is found the class is not compared and the factor
                 // still counts.
                 if (cache.GetBulletConfig(fromParam, row) && row.ClassId != d->CheckInt3) return false;
             }
             sum += d->AddFactor;
             return false;
         });
    return sum;
}

bool BuffHelper::CheckHasBuffType(BuffType buffType, Entity creature,
                                  const platform::ecs::BufferLookup<BuffEntities>& buffLists,
                                  const platform::ecs::ComponentLookup<BuffTag>& tags) {
    return CheckHasBuffType(buffType, buffLists.TryGet(creature), tags);
}

bool BuffHelper::CheckHasBuffType(BuffType buffType, platform::ecs::DynamicBuffer<BuffEntities> list,
                                  const platform::ecs::ComponentLookup<BuffTag>& tags) {
    if (!list.IsCreated()) return false;
    for (const BuffEntities& b : list) {
        // An entry whose entity has no BuffTag is passed over. The type alone decides; the
        // conditions behind CheckBuffTag are not applied.
        const BuffTag* tag = tags.TryGet(b.Value);
        if (tag && tag->BuffType == buffType) return true;
    }
    return false;
}

bool BuffHelper::CheckHasBuffType(BuffType buffType, Entity creature, const RuleLookups& l) {
    return CheckHasBuffType(buffType, creature, l.BuffLists, l.Tags);
}

bool BuffHelper::CheckHasBuffId(int32_t buffId, Entity creature, const RuleLookups& l) {
    const auto list = l.BuffLists.TryGet(creature);
    if (!list.IsCreated()) return false;
    for (const BuffEntities& b : list) {
        const BuffTag* tag = l.Tags.TryGet(b.Value);
        if (tag && tag->BuffId == buffId) return true;
    }
    return false;
}

int32_t BuffHelper::GetBuffLayerCount(int32_t buffId, Entity creature, const RuleLookups& l) {
    const auto list = l.BuffLists.TryGet(creature);
    if (!list.IsCreated()) return 0;
    for (const BuffEntities& b : list) {
        const BuffProperties* p = l.Buffs.TryGet(b.Value);
        // The first match decides and layers are not summed: entries of the same id with layers 2
        // and 3 give 2.
        if (p && p->BuffId == buffId) return p->Layer;
    }
    return 0;
}

// Returns how many freezes are switched on, not just whether there is one; a BuffFreeze with
// Enable off does not count.
int32_t BuffHelper::CheckHasFreeze(Entity creature, const RuleLookups& l) {
    const auto list = l.BuffLists.TryGet(creature);
    if (!list.IsCreated()) return 0;
    int32_t count = 0;
    for (const BuffEntities& b : list) {
        const BuffFreeze* f = l.Freezes.TryGet(b.Value);
        if (f && f->Enable) ++count;
    }
    return count;
}

float BuffHelper::CalcContTime(float source, Entity creature, const RuleLookups& l) {
    const CreatureProperties* props = l.Creatures.TryGet(creature);
    if (!props) return source;
    const float v = CalcFactor(source, props->Props.ContTimeFactor);
    // The two factors multiply: a source of 10 with a property factor of 0.5 and a buff sum of 0.5
    // goes to 15 and then 22.5, not 20.
    return CalcFactor(v, GetBuffAddFactor(creature, BuffType::ContTime, 0, 0, 0, false, l));
}

float BuffHelper::CalcAtkRange(float source, Entity creature, const RuleLookups& l, float& totalAddFactor) {
    const AtkRangeFactors f = GetAtkRangeFactors(creature, l);
    // This is the plain sum of both factors, while the range itself is scaled in two steps: 0.5
    // and 0.5 report 1.0, yet the range grows 2.25 times.
    totalAddFactor = f.Creature ? f.Property + f.Buffs : 0;
    return ApplyAtkRange(source, f);
}

BuffHelper::AtkRangeFactors BuffHelper::GetAtkRangeFactors(Entity creature, const RuleLookups& l) {
    AtkRangeFactors f;
    const CreatureProperties* props = l.Creatures.TryGet(creature);
    // The default result has Creature false, which makes ApplyAtkRange hand values back unchanged.
    if (!props) return f;
    f.Creature = true;
    f.Property = props->Props.AtkRangeFactor;
    f.Buffs = GetBuffAddFactor(creature, BuffType::AtkRange, 0, 0, 0, false, l);
    return f;
}

float BuffHelper::CalcDamageInterval(float damageInterval, Entity creature, const RuleLookups& l) {
    const CreatureProperties* props = l.Creatures.TryGet(creature);
    if (!props) return damageInterval;
    const float property = props->Props.DmgIntervalFactor;
    const float sum = GetBuffAddFactor(creature, BuffType::DmgInterval, 0, 0, 0, false, l);
    // A stopped rate is an endless interval, also where the rate form would give 0 x inf.
    if (!(1.0f + property > 0.0f) || !(1.0f + sum > 0.0f)) return std::numeric_limits<float>::infinity();
    // The factors speed up the rate, so the interval is inverted, scaled and inverted back.
    // Interval 2 with property 0.25 and buff sum 0.6: rate 0.5 becomes 0.625, so i1 is 1.6; then
    // 0.625 x 1.6 = 1, an interval of 1. An interval of 0 passes through as an infinite rate and
    // comes back as 0.
    const float i1 = 1.0f / CalcFactor(1.0f / damageInterval, property);
    return 1.0f / CalcFactor(1.0f / i1, sum);
}

}  // namespace battle
