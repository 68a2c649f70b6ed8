/*
 * Turns the battle events collected for one skill into SkillTargetTags on that skill, according to
 * the trigger method of its config row. Run builds an EventPass for the visit, which tries the
 * simple methods in PlainGated first and then a switch with the methods that need their own
 * filters or a richer tag. An event typically passes its filters, then the count-and-chance gate,
 * and then becomes a tag written through the command buffer. What must survive between passes,
 * such as accumulated loss, timers, the last bullet and the previous target, lives in
 * SkillProperties. The same TriggerConfig parameter means different things from method to method,
 * so read it together with its case.
 */
#include "battle/Skill/SkillEventTriggers.h"

#include <array>
#include <cmath>

#include "app/Game/BuffType.h"
#include "app/Game/ECreatureType.h"
#include "app/Utility/MathHelper.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillTriggerSystem.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using app::BuffType;
using app::ESkillTrigger;
using app::MathHelper;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;

namespace {

// A filter parameter of 0 lets every value through.
bool Matches(double param, int32_t value) {
    const int32_t want = MathHelper::ToInt(param);
    return want == 0 || value == want;
}

bool IsOne(double param) { return MathHelper::ToInt(param) == 1; }

// The usual chance parameter: 0 or less means certain.
float Chance(double param) {
    const float p = MathHelper::ToFloat(param);
    return p <= 0 ? 1.0f : p;
}

// Holds references into the visit and the config row, so it must not outlive the Run call that
// creates it. The tag counter starts at zero with each new pass object, which makes the bound
// apply per skill and per pass.
struct EventPass {
    const SkillTriggerVisit& V;
    const SkillTriggerConfig& T;
    int32_t Tags = 0;

    bool Full() const { return Tags >= SkillEventTriggers::MaxTagsPerPass; }

    // Past the bound the firing is dropped; the event has still been counted toward its gate.
    void Tag(const SkillTargetTags& tag) {
        if (Full()) return;
        ++Tags;
        V.Writer.AppendToBuffer(V.Key, V.Skill, tag);
        // Enabled along with the append and under the same key, so that the new tag does not sit
        // in a disabled buffer.
        V.Writer.SetBufferEnabled<SkillTargetTags>(V.Key, V.Skill, true);
    }
    // A plain tag keeps the default trigger type, entity and position; it says only that the skill
    // fires.
    void Plain() { Tag(SkillTargetTags{}); }
    void WithEntity(ESkillTrigger type, Entity e, platform::engine::float3 pos = {}) {
        SkillTargetTags tag;
        tag.TriggerType = type;
        tag.EntityValue = e;
        tag.PosValue = pos;
        Tag(tag);
    }
    void WithPos(ESkillTrigger type, platform::engine::float3 pos, platform::engine::float3 forward = {}) {
        SkillTargetTags tag;
        tag.TriggerType = type;
        tag.PosValue = pos;
        tag.Forward = forward;
        Tag(tag);
    }
    void Delayed(double delay) {
        SkillTargetTags tag;
        tag.CastDelay = MathHelper::ToFloat(delay);
        // The creation time goes with the delay so that the wait can be measured from this pass.
        tag.CreateTime = V.CurrTime;
        Tag(tag);
    }

    // Put this last in a condition. It works on the skill's own properties and random generator,
    // so an event rejected by a filter must not reach it, or it would count toward the need or use
    // up a roll. Members without a count parameter pass 0 as the need.
    bool Gate(double need, float prob) const {
        return SkillTriggerSystem::CalcCountAndProb(V.P, V.Random, MathHelper::ToInt(need), V.Row, V.Master, prob,
                                                    V.L.Rules);
    }
    bool Carries(Entity e, int32_t buffType) const {
        return BuffHelper::CheckHasBuffType(static_cast<BuffType>(buffType), e, V.L.Rules);
    }

    // Every event of the member's type that passes `pass`, in the order they were appended.
    template <class F>
    void Each(DynamicBuffer<SkillTriggerData> events, ESkillTrigger type, F&& pass) {
        for (int32_t i = 0; i < events.Length(); ++i) {
            // Taken by value, so the callback works on a copy. Events of other types are passed
            // over and stay in the buffer, which is not cleared here.
            const SkillTriggerData e = events[i];
            if (e.Type == type) pass(e);
        }
    }

    bool BulletHitCounts(const SkillTriggerData& e) const {
        // Events with this flag set are dropped unless parameter 7 is exactly 1.
        if (e.BoolValue1 && !IsOne(T.Param7)) return false;
        if (!Matches(T.Param3, e.IntValue1) || !Matches(T.Param5, e.IntValue2)) return false;
        const int32_t buff = MathHelper::ToInt(T.Param6);
        // The transform check comes first: a target that no longer has one fails the buff filter
        // without being asked for its buffs.
        if (buff != 0 && (!V.L.Rules.Transforms.HasComponent(e.Entity) || !Carries(e.Entity, buff))) return false;
        return true;
    }

    bool AddBuffCounts(const SkillTriggerData& e) const {
        // Fixed lists: nothing allocates per pass.
        std::array<int32_t, 2> added{};
        std::array<int32_t, 4> carried{};
        size_t nAdded = 0, nCarried = 0;
        // Parameters below 1 are unset and are packed away, so the counters tell how many real
        // conditions there are. The arrays are exactly as long as these parameter lists; extending
        // a list means enlarging its array too.
        for (const double p : {T.Param3, T.Param4})
            if (const int32_t t = MathHelper::ToInt(p); t >= 1) added[nAdded++] = t;
        for (const double p : {T.Param5, T.Param6, T.Param7, T.Param8})
            if (const int32_t t = MathHelper::ToInt(p); t >= 1) carried[nCarried++] = t;
        // Within a group one match is enough, but both groups must pass, and an empty group passes
        // by itself. With parameters 3 and 4 at 5 and 7 and parameter 5 at 9, adding buff 7 to a
        // creature that carries 9 counts; adding 8 does not.
        if (nAdded > 0) {
            bool found = false;
            for (size_t i = 0; i < nAdded; ++i) found = found || added[i] == e.IntValue1;
            if (!found) return false;
        }
        if (nCarried > 0) {
            bool found = false;
            for (size_t i = 0; i < nCarried && !found; ++i) found = Carries(e.Entity, carried[i]);
            if (!found) return false;
        }
        return true;
    }

    bool KillCounts(const SkillTriggerData& e) const {
        if (e.BoolValue1 && !IsOne(T.Param6)) return false;
        const int32_t type = MathHelper::ToInt(T.Param7);
        const auto killed = static_cast<app::ECreatureType>(e.IntValue1);
        // 1 accepts bosses only, 2 accepts elites and bosses, and other values leave the kind of
        // creature open.
        if (type == 1 && killed != app::ECreatureType::Boss) return false;
        if (type == 2 && killed != app::ECreatureType::Elite && killed != app::ECreatureType::Boss) return false;
        const int32_t buff = MathHelper::ToInt(T.Param3);
        bool byBuff = true;
        if (buff != 0) {
            // The buff's own damage delivering the kill does not count as killing a carrier.
            if (e.From == EDamageFrom::Buff && e.FromParam == buff) byBuff = false;
            else byBuff = Carries(e.Entity, buff);
        }
        const int32_t bulletId = MathHelper::ToInt(T.Param4);
        const int32_t bulletClass = MathHelper::ToInt(T.Param5);
        bool bySource = true;
        // A bullet id takes precedence: the class in parameter 5 is looked at only when no id is
        // given. With neither, the source of the kill does not matter.
        if (bulletId > 0) {
            bySource = e.From == EDamageFrom::Bullet && e.FromParam == bulletId;
        } else if (bulletClass >= 1) {
            BulletConfig row;
            // The source is tested before the lookup because FromParam is a bullet id only for
            // bullet damage; for buff damage it holds a buff type. A bullet without a config row
            // does not match.
            bySource = e.From == EDamageFrom::Bullet &&
                       CacheHelper::GetBulletConfig(e.FromParam, V.Cache, V.L.Cache, row) && row.ClassId == bulletClass;
        }
        return byBuff && bySource;
    }

    void HpLoss(DynamicBuffer<SkillTriggerData> events, int32_t maxHp) {
        const float share = MathHelper::ToFloat(T.Param2);
        const float prob = Chance(T.Param1);
        Each(events, ESkillTrigger::OnHpChanged, [&](const SkillTriggerData& e) {
            // Widened to 64 bits so that the subtraction cannot overflow. Healing gives zero or
            // less and is skipped, so it does not reduce the loss gathered so far.
            const int64_t loss = static_cast<int64_t>(e.IntValue1) - e.IntValue2;
            if (loss <= 0) return;
            V.P.CountFlag += static_cast<float>(loss);
            // The sum in CountFlag carries over between events and passes. Without a usable
            // maximum the share is taken as 0, which avoids a division by zero.
            const float lost = maxHp < 1 ? 0.0f : V.P.CountFlag / static_cast<float>(maxHp);
            if (!(lost >= share)) return;
            // Cleared before the roll, so a failed roll uses up the gathered loss as well, and any
            // surplus is dropped. With 200 maximum hit points and a share of 0.25, losses of 30
            // and 40 give 0.15 and then 0.35: the second one rolls, and counting restarts from 0
            // rather than from 20.
            V.P.CountFlag = 0;
            const float bonus = BuffHelper::GetBuffAddFactor(V.Master, BuffType::SkillTriggerProb, V.Row.ClassId,
                                                             V.Row.Id, 0, false, V.L.Rules);
            if (V.Random.NextFloat() < prob + bonus) Plain();
        });
    }

    void NearbyHatred() {
        SkillProperties& p = V.P;
        // A wind-up started in an earlier pass is finished first, whatever the target's distance
        // is now. The method then carries on, so the timers below keep running during the wind-up.
        if (p.IsPrevCasting) {
            p.PreCastTimer -= V.DeltaTime;
            if (p.PreCastTimer <= 0) {
                SkillHelper::ExitPrevCast(V.Master, p, V.Writer, V.Key, V.L.Rules);
                Plain();
            }
        }
        // An initial delay that is served once: the timer climbs to parameter 4 and then stays
        // there. The cooldown does not run meanwhile. Starting from 0 with a delay of 1 and steps
        // of 0.25, four passes return here and the fifth goes on.
        if (MathHelper::ToFloat(T.Param4) > p.DelayTimer) {
            p.DelayTimer += V.DeltaTime;
            return;
        }
        p.CdTimer -= V.DeltaTime;
        // Once the cooldown has run out the skill stays ready; the returns below do not restart
        // it, so the conditions are tried again in the next pass.
        if (p.CdTimer > 0) return;
        const MonsterTarget* target = V.L.MonsterTargets.TryGet(V.Master);
        const platform::engine::float3* at = V.L.Position(V.Master);
        if (!target || !target->HasTarget || !at) return;
        const float d = Length(target->Pos - *at);
        const float nearest = MathHelper::ToFloat(T.Param6);
        // The target must be in a ring that includes its inner edge and excludes its outer one:
        // with parameter 6 at 2 and parameter 2 at 8, a distance of 2 passes and 8 does not. An
        // inner limit of 0 or less is ignored.
        if ((nearest > 0 && d < nearest) || d >= MathHelper::ToFloat(T.Param2)) return;
        if (!Gate(0, Chance(T.Param1))) return;
        // Restarted only after the gate passes, and before the wind-up, so the cooldown and the
        // wind-up run side by side.
        p.CdTimer = SkillHelper::CalcSkillCd(MathHelper::ToFloat(T.Param3), V.Row, V.Master, V.L.Rules, false);
        const float pre = MathHelper::ToFloat(T.Param5);
        // Without a wind-up the skill fires at once. Otherwise the tag comes from the branch at
        // the top of this method, in the later pass where PreCastTimer runs out.
        if (pre <= 0) Plain();
        else
            SkillHelper::EnterPrevCast(V.Master, p, SkillHelper::CalcSkillCd(pre, V.Row, V.Master, V.L.Rules, false),
                                       V.Writer, V.Key, V.L.Rules);
    }

    // The members whose tag is plain and whose only test is a filter, a count and a chance.
    bool PlainGated(DynamicBuffer<SkillTriggerData> events) {
        const ESkillTrigger m = T.Method;
        double need = T.Param2;
        float prob = Chance(T.Param1);
        using Filter = bool (*)(const SkillTriggerData&, const SkillTriggerConfig&);
        // The filters are lambdas without captures, which is what lets them convert to a plain
        // function pointer; the config is therefore handed in as an argument.
        Filter extra = [](const SkillTriggerData&, const SkillTriggerConfig&) { return true; };
        switch (m) {
            // These members take no count, so whatever stands in parameter 2 is ignored.
            case ESkillTrigger::OnHpChanged:
            case ESkillTrigger::AfterCure:
            case ESkillTrigger::OnDead: need = 0; break;
            case ESkillTrigger::OnMove1M:
            case ESkillTrigger::OnPickupExp:
            case ESkillTrigger::OnPickupGold:
            case ESkillTrigger::OnLevelUp:
            case ESkillTrigger::OnDodge: break;
            case ESkillTrigger::OnPickupHp:
                // Takes the parameter as it is, without Chance: a 0 here reaches the gate as 0 and
                // is not turned into certainty.
                prob = MathHelper::ToFloat(T.Param1);
                extra = [](const SkillTriggerData& e, const SkillTriggerConfig& t) {
                    return e.FloatValue1 >= MathHelper::ToFloat(t.Param3);
                };
                break;
            case ESkillTrigger::OnPickupItem:
            case ESkillTrigger::OnShieldBreak:
            case ESkillTrigger::OnShieldDisappear:
                extra = [](const SkillTriggerData& e, const SkillTriggerConfig& t) {
                    return Matches(t.Param3, e.IntValue1);
                };
                break;
            case ESkillTrigger::OnShieldCreate:
                // Parameter 2 is the filter for this member, so it must not be read as a count as
                // well.
                need = 0;
                extra = [](const SkillTriggerData& e, const SkillTriggerConfig& t) {
                    return Matches(t.Param2, e.IntValue1);
                };
                break;
            // Not a simple member; Run goes on to its own switch.
            default: return false;
        }
        Each(events, m, [&](const SkillTriggerData& e) {
            if (extra(e, T) && Gate(need, prob)) Plain();
        });
        return true;
    }

    bool Run(DynamicBuffer<SkillTriggerData> events) {
        if (PlainGated(events)) return true;
        // Valid only for members that keep their chance in parameter 1. Those that use it as a
        // filter or a ratio, such as OnSkillCast or OnHpLessThan, ignore this value and read their
        // chance elsewhere or have none.
        const float prob = Chance(T.Param1);
        switch (T.Method) {
            case ESkillTrigger::OnHit:
                Each(events, ESkillTrigger::OnHit, [&](const SkillTriggerData& e) {
                    if (Gate(T.Param2, prob)) WithEntity(ESkillTrigger::OnHit, e.Entity);
                });
                return true;
            case ESkillTrigger::BulletHitEnemy:
                Each(events, ESkillTrigger::BulletHitEnemy, [&](const SkillTriggerData& e) {
                    if (!BulletHitCounts(e) || !Gate(T.Param2, prob)) return;
                    // Stored once the event has passed the gate, even if the tag is then dropped
                    // at the bound. With several hits in one pass, the last one to pass remains.
                    V.P.SavedBulletId = e.IntValue1;
                    WithEntity(ESkillTrigger::BulletHitEnemy, e.Entity);
                });
                return true;
            case ESkillTrigger::SummonHitEnemy:
                Each(events, ESkillTrigger::SummonHitEnemy, [&](const SkillTriggerData& e) {
                    if (Matches(T.Param2, e.IntValue1) && Gate(0, prob))
                        WithEntity(ESkillTrigger::SummonHitEnemy, e.Entity);
                });
                return true;
            case ESkillTrigger::AddBuffToEnemy:
                Each(events, ESkillTrigger::AddBuffToEnemy, [&](const SkillTriggerData& e) {
                    if (AddBuffCounts(e) && Gate(T.Param2, prob)) WithEntity(ESkillTrigger::AddBuffToEnemy, e.Entity);
                });
                return true;
            case ESkillTrigger::KillEnemy:
                Each(events, ESkillTrigger::KillEnemy, [&](const SkillTriggerData& e) {
                    if (KillCounts(e) && Gate(T.Param2, prob)) WithEntity(ESkillTrigger::KillEnemy, e.Entity);
                });
                return true;
            case ESkillTrigger::KillEnemyViaBuff:
                Each(events, ESkillTrigger::KillEnemyViaBuff, [&](const SkillTriggerData& e) {
                    if (e.BoolValue1 && !IsOne(T.Param4)) return;
                    // An exact comparison, unlike Matches: 0 in parameter 2 does not let other
                    // values through.
                    if (e.IntValue1 != MathHelper::ToInt(T.Param2)) return;
                    if (Gate(T.Param3, prob)) WithEntity(ESkillTrigger::KillEnemyViaBuff, e.Entity);
                });
                return true;
            case ESkillTrigger::OnSkillCast:
                Each(events, ESkillTrigger::OnSkillCast, [&](const SkillTriggerData& e) {
                    if (Matches(T.Param1, e.IntValue1) && Matches(T.Param2, e.IntValue2) && Gate(0, Chance(T.Param4)))
                        Delayed(T.Param3);
                });
                return true;
            case ESkillTrigger::AfterSkillCast:
                Each(events, ESkillTrigger::AfterSkillCast, [&](const SkillTriggerData& e) {
                    if (!Matches(T.Param1, e.IntValue1) || !Matches(T.Param2, e.IntValue2)) return;
                    // The start moves even when the roll below fails.
                    if (IsOne(T.Param4)) {
                        V.P.StartInfo.StartEntity = e.Entity;
                        V.P.StartInfo.StartPos = e.Pos;
                    }
                    // Recorded before the roll too, and regardless of parameter 4, so the previous
                    // target follows the latest matching cast even when nothing fires.
                    V.P.PrevTarget = {true, e.Entity, e.Pos};
                    if (Gate(T.Param6, Chance(T.Param5))) Delayed(T.Param3);
                });
                return true;
            case ESkillTrigger::OnHpLessThan: {
                const float ratio = MathHelper::ToFloat(T.Param1);
                const int32_t hp = MathHelper::ToInt(T.Param2);
                Each(events, ESkillTrigger::OnHpChanged, [&](const SkillTriggerData& e) {
                    // Fires on the crossing, not on the state: with a ratio of 0.3, a drop from
                    // 0.5 to 0.3 fires and a further drop to 0.1 does not. Parameter 2 is used as
                    // an absolute limit only when the ratio is 0 or less. There is no count or
                    // chance here.
                    const bool fell = ratio > 0 ? e.FloatValue2 <= ratio && ratio < e.FloatValue1
                                                : e.IntValue2 <= hp && hp < e.IntValue1;
                    if (fell) Plain();
                });
                return true;
            }
            case ESkillTrigger::OnHpMoreThan: {
                const float ratio = MathHelper::ToFloat(T.Param1);
                const int32_t hp = MathHelper::ToInt(T.Param2);
                Each(events, ESkillTrigger::OnHpChanged, [&](const SkillTriggerData& e) {
                    // The mirror of the case above: with 0.3, a rise from 0.2 to 0.3 fires and one
                    // from 0.3 to 0.6 does not. The hp > 0 test keeps a row with neither limit set
                    // from firing.
                    const bool rose = ratio > 0 ? e.FloatValue1 < ratio && ratio <= e.FloatValue2
                                                : hp > 0 && e.IntValue1 < hp && hp <= e.IntValue2;
                    if (rose) Plain();
                });
                return true;
            }
            case ESkillTrigger::OnHpLoss: {
                const CreatureProperties* master = V.L.Rules.Creatures.TryGet(V.Master);
                HpLoss(events, master ? master->MaxHp : 0);
                return true;
            }
            case ESkillTrigger::OnNearbyHatred: NearbyHatred(); return true;
            case ESkillTrigger::OnRevive:
                for (int32_t i = 0; i < events.Length(); ++i)
                    if (events[i].Type == ESkillTrigger::OnRevive) {
                        Plain();
                        // Stops at the first match, so several revive events in one pass fire the
                        // skill once.
                        break;
                    }
                return true;
            case ESkillTrigger::OnBulletBounce:
                Each(events, ESkillTrigger::OnBulletBounce, [&](const SkillTriggerData& e) {
                    if (Matches(T.Param2, e.IntValue1) && Matches(T.Param3, e.IntValue2) && Gate(0, prob))
                        WithPos(ESkillTrigger::OnBulletBounce, e.Pos, e.Forward);
                });
                return true;
            case ESkillTrigger::OnBulletExplosion:
                Each(events, ESkillTrigger::OnBulletExplosion, [&](const SkillTriggerData& e) {
                    if (Matches(T.Param3, e.IntValue1) && Matches(T.Param4, e.IntValue2) && Gate(T.Param2, prob))
                        WithPos(ESkillTrigger::OnBulletExplosion, e.Pos);
                });
                return true;
            case ESkillTrigger::OnBulletCreate: {
                const int32_t bulletId = MathHelper::ToInt(T.Param3);
                const bool notOwn = IsOne(T.Param5);
                Each(events, ESkillTrigger::OnBulletCreate, [&](const SkillTriggerData& e) {
                    if (bulletId >= 1 && e.IntValue1 != bulletId) return;
                    if (!Matches(T.Param4, e.IntValue2)) return;
                    // With parameter 5 at 1, bullets created by this same skill are left out,
                    // which keeps it from triggering itself. Events with no positive skill id in
                    // FloatValue1 still count.
                    if (notOwn && e.FloatValue1 > 0 && static_cast<int32_t>(e.FloatValue1) == V.P.Id) return;
                    if (Gate(T.Param2, prob)) WithPos(ESkillTrigger::OnBulletCreate, e.Pos);
                });
                return true;
            }
            case ESkillTrigger::OnCrit:
                Each(events, ESkillTrigger::OnCrit, [&](const SkillTriggerData& e) {
                    if (e.BoolValue1 && !IsOne(T.Param3)) return;
                    if (Matches(T.Param4, e.IntValue1) && Matches(T.Param5, e.IntValue2) && Gate(T.Param2, prob))
                        WithPos(ESkillTrigger::OnCrit, e.Pos);
                });
                return true;
            case ESkillTrigger::OnSkillRecursionOver:
                Each(events, ESkillTrigger::OnSkillRecursionOver, [&](const SkillTriggerData& e) {
                    // No gate and no chance: an event that matches both filters leads to a delayed
                    // tag.
                    if (Matches(T.Param1, e.IntValue1) && Matches(T.Param2, e.IntValue2)) Delayed(T.Param3);
                });
                return true;
            case ESkillTrigger::OnSummonMonster:
                Each(events, ESkillTrigger::OnSummonMonster, [&](const SkillTriggerData& e) {
                    if (Matches(T.Param1, e.IntValue1)) WithEntity(ESkillTrigger::OnSummonMonster, e.Entity);
                });
                return true;
            case ESkillTrigger::OnTheWorldEnd:
            case ESkillTrigger::OnDashHitObstacle:
                // Two methods share this case, so the event type is taken from the row rather than
                // written out.
                Each(events, T.Method, [&](const SkillTriggerData&) { Plain(); });
                return true;
            case ESkillTrigger::SkillMoveOver:
                Each(events, ESkillTrigger::SkillMoveOver, [&](const SkillTriggerData& e) {
                    // This tag carries both the entity and the position, so the follow-up can use
                    // either.
                    WithEntity(ESkillTrigger::SkillMoveOver, e.Entity, e.Pos);
                });
                return true;
            default: return false;
        }
    }
};

}  // namespace

bool SkillEventTriggers::Run(const SkillTriggerVisit& v, DynamicBuffer<SkillTriggerData> events) {
    EventPass pass{v, v.Row.Trigger};
    return pass.Run(events);
}

}  // namespace battle
