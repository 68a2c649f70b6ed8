// The buff rules every battle system shares. The reading side: the one percentage rule, whether a
// buff applies to a creature, and the sums over a creature's buffs and those of its chain of
// summoners. The writing side: buff requests, their application, removals, element buffs and the
// buff effects that act at the moment of a hit. Nothing here changes a buff directly: requests and
// events go through the caller's writer.
#pragma once

#include <cstdint>

#include "app/Game/BuffType.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Buff/EBuffFrom.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Creature/EDamageFrom.h"
#include "battle/Global/CreateBuffData.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/rules/BuffTypePresence.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/IdList.h"
#include "battle/rules/RuleLookups.h"
#include "battle/rules/RuleWriter.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Entity.h"

namespace battle {

class BuffHelper {
public:
    using Entity = platform::ecs::Entity;
    using BuffType = app::BuffType;
    using CommandBuffer = platform::ecs::CommandBuffer;

    struct FactorAndValue {
        float Factor = 0;
        float Value = 0;
        float Temp = 0;
    };

    // ---- reading ------------------------------------------------------------------------------

    // v scaled by 1 + f, and exactly 0 once 1 + f is 0 or less (also for an infinite v).
    static float CalcFactor(float sourceValue, float addFactor);

    static bool CheckBuffTag(BuffType buffType, Entity creature, Entity buff, bool checkingParent,
                             int32_t fromMonsterId, const RuleLookups& l);

    // True when the lookups carry a presence record that rules the type out for the creature's
    // chain: the walk would find nothing. The hot sums test it inline, before any call.
    static bool Lacks(Entity creature, BuffType buffType, const RuleLookups& l) {
        return l.Presence && !l.Presence->MayHave(creature, buffType, l);
    }

    // The walking sums. A summon also counts the buffs of its summoners that reach summons; the
    // last two arguments say where the walk is and stay false and 0 for every outside caller.
    static float GetBuffAddFactor(Entity creature, BuffType buffType, int32_t checkTargetInt1,
                                  int32_t checkTargetInt2, float checkFloat, bool checkTargetBool,
                                  const RuleLookups& l, bool checkingParent = false, int32_t fromMonsterId = 0) {
        if (Lacks(creature, buffType, l)) return 0;
        return WalkAddFactor(creature, buffType, checkTargetInt1, checkTargetInt2, checkFloat, checkTargetBool, l,
                             checkingParent, fromMonsterId);
    }
    static float GetBuffAddValue(Entity creature, BuffType buffType, int32_t checkTargetInt1,
                                 int32_t checkTargetInt2, const RuleLookups& l, bool checkingParent = false,
                                 int32_t fromMonsterId = 0);
    static FactorAndValue GetBuffFactorAndValue(Entity creature, BuffType buffType, int32_t checkTargetInt1,
                                                int32_t checkTargetInt2, float checkFloat, bool checkTargetBool,
                                                const RuleLookups& l, bool checkingParent = false,
                                                int32_t fromMonsterId = 0) {
        if (Lacks(creature, buffType, l)) return {};
        return WalkFactorAndValue(creature, buffType, checkTargetInt1, checkTargetInt2, checkFloat, checkTargetBool,
                                  l, checkingParent, fromMonsterId);
    }
    // GetBuffFactorAndValue of two types with no int or float filter (0), in one walk.
    static void GetTwoBuffFactorAndValue(Entity creature, BuffType first, BuffType second, bool checkTargetBool,
                                         const RuleLookups& l, FactorAndValue& sumFirst, FactorAndValue& sumSecond);
    // Appends to `out` (which the caller clears): own entries first, then the chain's.
    static void GetBuffAttachInt(Entity creature, BuffType buffType, int32_t checkTargetInt1,
                                 int32_t checkTargetInt2, int32_t checkTargetInt3, const RuleLookups& l,
                                 IdList& out, bool checkingParent = false, int32_t fromMonsterId = 0);
    static bool GetHasBuff(Entity creature, BuffType buffType, int32_t checkTargetInt1, const RuleLookups& l,
                           bool checkingParent = false, int32_t fromMonsterId = 0) {
        if (Lacks(creature, buffType, l)) return false;
        return WalkHasBuff(creature, buffType, checkTargetInt1, l, checkingParent, fromMonsterId);
    }
    static float GetBuffFactorByTempPercent(BuffType buffType, float curPercent, Entity creature,
                                            const RuleLookups& l, bool checkingParent = false,
                                            int32_t fromMonsterId = 0) {
        if (Lacks(creature, buffType, l)) return 0;
        return WalkFactorByTempPercent(buffType, curPercent, creature, l, checkingParent, fromMonsterId);
    }
    static void GetAppendBuffList(Entity creature, BuffType buffType, int32_t checkInt1, int32_t checkInt2,
                                  const RuleLookups& l, IdList& out, bool checkingParent = false,
                                  int32_t fromMonsterId = 0);
    static float GetDamageByEnemyBuffFactor(EDamageFrom from, int32_t fromParam, Entity attacker, Entity hitCreature,
                                            const CacheAspect& cache, const RuleLookups& l,
                                            bool checkingParent = false, int32_t fromMonsterId = 0) {
        if (Lacks(attacker, BuffType::DamageByEnemyBuff, l)) return 0;
        return WalkDamageByEnemyBuffFactor(from, fromParam, attacker, hitCreature, cache, l, checkingParent,
                                           fromMonsterId);
    }

    // Plain tests of the creature's own buffs, in list order.
    static bool CheckHasBuffType(BuffType buffType, Entity creature,
                                 const platform::ecs::BufferLookup<BuffEntities>& buffLists,
                                 const platform::ecs::ComponentLookup<BuffTag>& tags);
    static bool CheckHasBuffType(BuffType buffType, Entity creature, const RuleLookups& l);
    // The same over a buff list already found (not created: none).
    static bool CheckHasBuffType(BuffType buffType, platform::ecs::DynamicBuffer<BuffEntities> list,
                                 const platform::ecs::ComponentLookup<BuffTag>& tags);
    static bool CheckHasBuffId(int32_t buffId, Entity creature, const RuleLookups& l);
    static int32_t GetBuffLayerCount(int32_t buffId, Entity creature, const RuleLookups& l);
    static int32_t CheckHasFreeze(Entity creature, const RuleLookups& l);

    // Scalers; each returns its input for a creature without CreatureProperties.
    static float CalcContTime(float source, Entity creature, const RuleLookups& l);
    static float CalcAtkRange(float source, Entity creature, const RuleLookups& l, float& totalAddFactor);
    // CalcAtkRange in two steps, for loops that scale many values by one creature's range: the
    // creature's factors, then their use on one value.
    struct AtkRangeFactors {
        bool Creature = false;  // false: values pass unchanged
        float Property = 0;
        float Buffs = 0;
    };
    static AtkRangeFactors GetAtkRangeFactors(Entity creature, const RuleLookups& l);
    static float ApplyAtkRange(float source, const AtkRangeFactors& f) {
        return f.Creature ? CalcFactor(CalcFactor(source, f.Property), f.Buffs) : source;
    }
    // +infinity (never again) once either factor is -1 or less.
    static float CalcDamageInterval(float damageInterval, Entity creature, const RuleLookups& l);

    // ---- requests and removals ---------------------------------------------------------------

    static void AppendCreateBuffData(Entity global, int32_t addBuffId, Entity master, Entity attacker,
                                     float contTime, EBuffFrom from, int32_t fromId, RuleWriter writer);
    // Applies one request taken from the buff queue (main thread).
    static void AddBuff(GlobalAspect& global, const CacheAspect& cache, const CreateBuffData& data,
                        const RuleLookups& l, CommandBuffer& buffer);
    static void RemoveAllBuff(Entity creature, RuleWriter writer, const RuleLookups& l);
    static void RemoveBuffByFrom(Entity creature, EBuffFrom from, int32_t fromId, RuleWriter writer,
                                 const RuleLookups& l);
    static void RemoveBuffById(int32_t buffId, Entity creature, RuleWriter writer, const RuleLookups& l);

    // The hit intake's form: silent lookups, and no basic buff over the advanced one unless the
    // element allows overlap.
    static void AddElementBuff(int32_t elementId, Entity attacker, Entity hitCreature, const GlobalAspect& global,
                               const CacheAspect& cache, const RuleLookups& l, CommandBuffer& buffer);
    // The job form (bullet hits, skill actions): logging lookups, no overlap test.
    static void AddElementBuff(int32_t elementId, Entity attacker, Entity hitCreature, Entity global,
                               Entity cacheEntity, const CacheHelper::Lookup& cache, const RuleLookups& l,
                               CommandBuffer::ParallelWriter writer, int32_t sortKey);

    // ---- hit-time effects ----------------------------------------------------------------------

    // Steps the state handed in: one chance draw per applicable buff visited.
    static bool CheckBuffProb(Entity creature, app::RandomSeed& random, BuffType buffType, int32_t& attachInt,
                              const RuleLookups& l);
    // The element the attacker's hit carries, 0 for none. Global generator, main thread.
    static int32_t CheckAttachElement(Entity attacker, GlobalAspect& global, const RuleLookups& l) {
        if (Lacks(attacker, BuffType::AttachElement, l)) return 0;
        return WalkAttachElement(attacker, global, l);
    }
    static bool CheckExecutionBuff(Entity attacker, GlobalAspect& global, Entity hitCreature, float damageResult,
                                   int32_t& effectId, const RuleLookups& l) {
        effectId = 0;
        if (Lacks(attacker, BuffType::ExecutionEnemy, l)) return false;
        return WalkExecutionBuff(attacker, global, hitCreature, damageResult, effectId, l);
    }
    static void ProcessTransfusionBuff(Entity hitCreature, int32_t damageResult, CommandBuffer& buffer,
                                       const RuleLookups& l) {
        if (!Lacks(hitCreature, BuffType::Transfusion, l)) WalkTransfusionBuff(hitCreature, damageResult, buffer, l);
    }
    static void ProcessReturnDamageBuff(Entity master, Entity attacker, GlobalAspect& global, CommandBuffer& buffer,
                                        const RuleLookups& l) {
        if (!Lacks(master, BuffType::ReturnDamage, l)) WalkReturnDamageBuff(master, attacker, global, buffer, l);
    }

    // Summon chains are short; this bounds a walk should a chain ever loop.
    static constexpr int32_t MaxChainDepth = 32;

private:
    // The walks behind the inline tests above.
    static float WalkAddFactor(Entity creature, BuffType buffType, int32_t checkTargetInt1, int32_t checkTargetInt2,
                               float checkFloat, bool checkTargetBool, const RuleLookups& l, bool checkingParent,
                               int32_t fromMonsterId);
    static FactorAndValue WalkFactorAndValue(Entity creature, BuffType buffType, int32_t checkTargetInt1,
                                             int32_t checkTargetInt2, float checkFloat, bool checkTargetBool,
                                             const RuleLookups& l, bool checkingParent, int32_t fromMonsterId);
    static bool WalkHasBuff(Entity creature, BuffType buffType, int32_t checkTargetInt1, const RuleLookups& l,
                            bool checkingParent, int32_t fromMonsterId);
    static float WalkFactorByTempPercent(BuffType buffType, float curPercent, Entity creature, const RuleLookups& l,
                                         bool checkingParent, int32_t fromMonsterId);
    static float WalkDamageByEnemyBuffFactor(EDamageFrom from, int32_t fromParam, Entity attacker, Entity hitCreature,
                                             const CacheAspect& cache, const RuleLookups& l, bool checkingParent,
                                             int32_t fromMonsterId);
    static int32_t WalkAttachElement(Entity attacker, GlobalAspect& global, const RuleLookups& l);
    static bool WalkExecutionBuff(Entity attacker, GlobalAspect& global, Entity hitCreature, float damageResult,
                                  int32_t& effectId, const RuleLookups& l);
    static void WalkTransfusionBuff(Entity hitCreature, int32_t damageResult, CommandBuffer& buffer,
                                    const RuleLookups& l);
    static void WalkReturnDamageBuff(Entity master, Entity attacker, GlobalAspect& global, CommandBuffer& buffer,
                                     const RuleLookups& l);
};

}  // namespace battle
