/*
 * Decides when each skill fires. OnUpdate runs one TriggerJob over the skills in parallel; the job
 * first deals with sub-skills and finished skills, then hands a running skill to the timer method
 * its row names, or to SkillEventTriggers for the remaining methods. Firing means appending a
 * SkillTargetTags entry to the skill, which the target pass later turns into targets. Progress
 * between passes lives in the timers and flags of SkillProperties, and the trigger events are
 * cleared once a skill has been handled.
 */
#include "battle/Skill/SkillTriggerSystem.h"

#include "app/Debug/Dbg.h"
#include "app/Game/BuffType.h"
#include "battle/Buff/EBuffFrom.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Skill/SkillEventTriggers.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using app::MathHelper;
using app::ESkillTrigger;
using platform::ecs::Buffer;
using platform::ecs::DynamicBuffer;
using Entity = platform::ecs::Entity;

namespace {

// Time a sub-skill is kept after its delayed cast. One created at 100 with a cast delay of 2 is
// queued for destruction once the time passes 117.
constexpr float kSubSkillLife = 15.0f;

struct TriggerJob {
    float DeltaTime;
    float CurrTime;
    bool InMonsterPause;
    Entity Global;
    Entity Cache;
    const SkillLookups& L;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;

    // Holds references to the skill's component and to the row local to operator(), so it must not
    // be kept beyond that call.
    struct Visit {
        Entity Skill;
        int32_t Key;
        Entity Master;
        SkillProperties& P;
        const SkillConfig& Row;
    };

    // The one way this job fires a skill. The enable goes with the append because the target pass
    // switches the buffer off again whenever it has emptied it.
    void Tag(const Visit& v, SkillTargetTags tag = {}) const {
        Writer.AppendToBuffer(v.Key, v.Skill, tag);
        Writer.SetBufferEnabled<SkillTargetTags>(v.Key, v.Skill, true);
    }

    // The shared wind-up step; true on the pass at which it ends.
    bool PreCastEnds(const Visit& v) const {
        v.P.PreCastTimer -= DeltaTime;
        if (v.P.PreCastTimer > 0) return false;
        SkillHelper::ExitPrevCast(v.Master, v.P, Writer, v.Key, L.Rules);
        return true;
    }

    // Puts a configured time through the skill's cooldown rules; sub marks the short cooldown
    // inside a burst as opposed to the main one.
    float Cd(const Visit& v, float cd, bool sub) const {
        return SkillHelper::CalcSkillCd(cd, v.Row, v.Master, L.Rules, sub);
    }

    // Fires at most once. Param1 is a ceiling on the master's share of hit points: 0.3 fires at 30
    // of 100 and not at 31, and 0 or less sets no condition. The skill is over either way, so a
    // failed check is not repeated.
    void OnCreate(const Visit& v, const CreatureProperties& master) const {
        const float ceiling = MathHelper::ToFloat(v.Row.Trigger.Param1);
        const float ratio = static_cast<float>(master.CurHp) / static_cast<float>(master.MaxHp);
        if (ceiling <= 0 || ceiling >= ratio) Tag(v);
        v.P.IsOver = true;
    }

    void Delay(const Visit& v) const {
        // The timer is compared before this pass's time is added, so a pass's own time first
        // counts on the next one.
        if (MathHelper::ToFloat(v.Row.Trigger.Param1) <= v.P.DelayTimer) {
            Tag(v);
            v.P.IsOver = true;
        } else {
            v.P.DelayTimer += DeltaTime;
        }
    }

    bool OwnsSkill(Entity master, int32_t id) const {
        const auto skills = L.Rules.SkillLists.TryGet(master);
        if (!skills.IsCreated()) return false;
        for (const SkillEntities& s : skills) {
            // List entries without a SkillTag are ignored and do not end the search.
            const SkillTag* tag = L.Rules.SkillTags.TryGet(s.Value);
            if (tag && tag->Id == id) return true;
        }
        return false;
    }

    // The order of the checks matters. A missing shield or required skill returns before any timer
    // is touched, so wind-up, delay and cooldown freeze and later resume where they stopped.
    void Interval(const Visit& v) const {
        const SkillTriggerConfig& t = v.Row.Trigger;
        float cd = MathHelper::ToFloat(t.Param1);
        const float delay = MathHelper::ToFloat(t.Param2);
        float pre = MathHelper::ToFloat(t.Param4);
        if (cd <= 0) {
            app::Dbg::LogError("技能配置錯誤, Trigger Interval 配置的 CD(param1) == 0, skillId:{0}", v.P.Id);
            cd = 1;
        }
        if (pre > 0 && pre >= cd) {
            app::Dbg::LogError("技能配置錯誤, Trigger  配置Interval的 前摇时间Param4 比 Cd(Param1还少, skillId:{0}",
                               v.P.Id);
            // A wind-up must be shorter than its cooldown: with cd 2 and pre 3, pre becomes 1.
            // Both are still the configured values at this point, before Cd is applied.
            pre = cd * 0.5f;
        }
        if (MathHelper::ToInt(t.Param3) == 1 && !CreatureHelper::CheckHasShield(v.Master, L.Rules)) return;
        const int32_t neededSkill = MathHelper::ToInt(t.Param5);
        if (neededSkill >= 1 && !OwnsSkill(v.Master, neededSkill)) return;
        // Returning here also holds the cooldown during the wind-up, so the two add up. If Cd
        // leaves a cooldown of 2 and a wind-up of 0.5 unchanged, casts come about 2.5 apart.
        if (v.P.IsPrevCasting) {
            if (PreCastEnds(v)) Tag(v);
            return;
        }
        if (delay > v.P.DelayTimer) {
            v.P.DelayTimer += DeltaTime;
            return;
        }
        // The cooldown stands still while the master's skill move is enabled, unless Param6 is 1.
        if (MathHelper::ToInt(t.Param6) == 1 || !L.SkillMoves.IsEnabled(v.Master)) v.P.CdTimer -= DeltaTime;
        if (v.P.CdTimer > 0) return;
        v.P.CdTimer = Cd(v, cd, false);
        SkillTriggerSystem::ShowPlayerWeaponReload(v.Master, v.P.Id, Cache, v.P.CdTimer, Writer, v.Key, L);
        if (pre <= 0) Tag(v);
        else SkillHelper::EnterPrevCast(v.Master, v.P, Cd(v, pre, false), Writer, v.Key, L.Rules);
    }

    // Alternates between a main cooldown and a burst of count shots spaced by sub. With main 5,
    // sub 0.2 and count 3, the main timer runs out, three shots follow with CountFlag going 1, 2,
    // 3, and the main timer takes over again.
    void IntervalDual(const Visit& v) const {
        const SkillTriggerConfig& t = v.Row.Trigger;
        float main = MathHelper::ToFloat(t.Param1);
        float sub = MathHelper::ToFloat(t.Param2);
        float count = static_cast<float>(MathHelper::ToInt(t.Param3));
        const float delay = MathHelper::ToFloat(t.Param4);
        float pre = MathHelper::ToFloat(t.Param5);
        const bool oncePerBurst = MathHelper::ToInt(t.Param6) == 1;
        if (main <= 0) {
            app::Dbg::LogError("技能配置錯誤, Trigger IntervalDual 配置的 MainCD(param1) == 0, skillId:{0}", v.P.Id);
            main = 1;
        }
        if (sub <= 0) {
            app::Dbg::LogError("技能配置錯誤, Trigger IntervalDual 配置的 SubCD(param2) == 0, skillId:{0}", v.P.Id);
            sub = 0.1f;
        }
        // Only a wind-up before each shot has to fit inside the sub cooldown. One that runs once
        // ahead of the whole burst may be longer.
        if (pre > 0 && !oncePerBurst && pre >= sub) {
            app::Dbg::LogError(
                "技能配置錯誤, Trigger  配置IntervalDual的 前摇时间Param5 比 sucCd(Param2还少, skillId:{0}", v.P.Id);
            pre = sub * 0.5f;
        }
        // Kept as a float because the buff may add a fraction: 3 plus 0.5 gives 3.5, and the burst
        // ends at the fourth shot.
        count += BuffHelper::GetBuffAddValue(v.Master, app::BuffType::SkillIntervalDualCastCount, v.Row.ClassId,
                                             v.Row.Id, L.Rules);
        if (v.P.IsPrevCasting) {
            if (PreCastEnds(v)) {
                // A wind-up per shot ends in that shot, while a wind-up per burst only opens the
                // burst and leaves the firing to the sub timer.
                if (!oncePerBurst) Tag(v);
                else v.P.InSubCdStatus = true;
            }
            return;
        }
        if (!v.P.InSubCdStatus) {
            if (delay > v.P.DelayTimer) {
                v.P.DelayTimer += DeltaTime;
                return;
            }
            v.P.CdTimer -= DeltaTime;
            if (v.P.CdTimer > 0) return;
            // Reloaded as the burst begins, but it does not count down until InSubCdStatus is
            // cleared again.
            v.P.CdTimer = Cd(v, main, false);
            const float s = Cd(v, sub, true);
            // The display covers the gaps between shots plus the main cooldown: count 3, s 0.2 and
            // a main cooldown of 5 show 5.4.
            SkillTriggerSystem::ShowPlayerWeaponReload(v.Master, v.P.Id, Cache, (count - 1) * s + v.P.CdTimer, Writer,
                                                       v.Key, L);
            if (oncePerBurst && pre > 0) SkillHelper::EnterPrevCast(v.Master, v.P, pre, Writer, v.Key, L.Rules);
            else v.P.InSubCdStatus = true;
            return;
        }
        // The timer is also set after the last shot of a burst, so the first shot of the next
        // burst waits out that remainder.
        v.P.SubCdTimer -= DeltaTime;
        if (v.P.SubCdTimer > 0) return;
        const float s = Cd(v, sub, true);
        v.P.CountFlag += 1;
        if (oncePerBurst || pre <= 0) Tag(v);
        else SkillHelper::EnterPrevCast(v.Master, v.P, Cd(v, pre, true), Writer, v.Key, L.Rules);
        v.P.SubCdTimer = s;
        // With a wind-up per shot, the burst is closed here while the last wind-up is still
        // running. Its tag still comes, because the IsPrevCasting branch is tested before the
        // burst state.
        if (v.P.CountFlag >= count) {
            v.P.InSubCdStatus = false;
            v.P.CountFlag = 0;
        }
    }

    void IntervalMoveState(const Visit& v, const CreatureProperties& master) const {
        float cd = MathHelper::ToFloat(v.Row.Trigger.Param1);
        if (cd <= 0) {
            app::Dbg::LogError("技能配置錯誤, Trigger IntervalMoveState 配置的 CD(param1) == 0, skillId:{0}", v.P.Id);
            cd = 1;
        }
        const float period = Cd(v, cd, false);
        const bool whileMoving = MathHelper::ToInt(v.Row.Trigger.Param2) == 1;
        // Counts up, and only while the master's state matches: moving when Param2 is 1, standing
        // otherwise. A single pass in the other state starts the wait over.
        if (master.InMoveCopy == whileMoving) v.P.CdTimer += DeltaTime;
        else v.P.CdTimer = 0;
        if (v.P.CdTimer >= period) {
            v.P.CdTimer = 0;
            Tag(v);
        }
    }

    void operator()(Entity skill, int32_t key, DynamicBuffer<SkillTriggerData> events, const MasterCreature& m,
                    SkillProperties& p, app::RandomSeed& random) const {
        SkillConfig row;
        // This return and the three below leave the events uncleared, so they are still there when
        // the skill is next handled.
        if (!CacheHelper::GetSkillConfig(p.Id, Cache, L.Cache, row)) return;
        const CreatureProperties* master = L.Rules.Creatures.TryGet(m.Value);
        if (!master) return;
        if (InMonsterPause && master->AtkValue.Team == ETeamId::Monster) return;
        if (L.Borns.IsEnabled(m.Value)) return;
        const Visit v{skill, key, m.Value, p, row};

        if (p.RootSkillId >= 1) {
            if (!p.IsOver) {
                SkillTargetTags once;
                // The tag goes out at once with its delay attached, and the target pass holds it
                // until that time has passed since CreateTime.
                once.CastDelay = p.StartInfo.CastDelayTime;
                once.CreateTime = CurrTime;
                Tag(v, once);
                p.IsOver = true;
            } else if (CurrTime - p.CreateTime > p.StartInfo.CastDelayTime + kSubSkillLife) {
                // The sub-skill's buffs are taken off its master before the entity is queued in
                // the global destroy buffer; the entity is not destroyed here.
                BuffHelper::RemoveBuffByFrom(m.Value, EBuffFrom::Skill, p.Id, RuleWriter(Writer, key), L.Rules);
                Writer.AppendToBuffer(key, Global, EntityDestroyBuffer{skill});
            }
            // Nothing reads a sub-skill's events; one waiting out a long delay would hoard them.
            events.Clear();
            return;
        }
        if (p.IsOver) {
            // Layers gained after the skill ended still cast, but only the new ones: the forced
            // count makes the target pass ignore the full layer total. A spent trigger budget
            // stops this, and the added layers are dropped all the same.
            if (p.AddedLayer >= 1 && (row.MaxTriggerCount == 0 || p.TriggeredCount < row.MaxTriggerCount)) {
                SkillTargetTags again;
                again.ForceCastCount = p.AddedLayer;
                Tag(v, again);
            }
            p.AddedLayer = 0;
            events.Clear();
            return;
        }
        const int32_t method = static_cast<int32_t>(row.Trigger.Method);
        switch (row.Trigger.Method) {
            case ESkillTrigger::OnCreate: OnCreate(v, *master); break;
            case ESkillTrigger::Delay: Delay(v); break;
            case ESkillTrigger::Interval: Interval(v); break;
            case ESkillTrigger::IntervalDual: IntervalDual(v); break;
            case ESkillTrigger::IntervalMoveState: IntervalMoveState(v, *master); break;
            default: {
                const SkillTriggerVisit visit{skill, key, m.Value, p, random, row, DeltaTime, CurrTime, Cache, L, Writer};
                // Negative values do nothing.
                if (!SkillEventTriggers::Run(visit, events) && method > 0)
                    app::Dbg::LogError("配置了不存在的SkillTrigger:{0}", method);
                break;
            }
        }
        // Also needed for the timer methods, which do not read the events and would otherwise let
        // them pile up.
        events.Clear();
    }
};

}  // namespace

// Fires on each needCount-th call at best. The counter is reset before the roll, so a failed roll
// costs the whole count: with needCount 3, the third call rolls, and the next roll comes at the
// sixth.
bool SkillTriggerSystem::CalcCountAndProb(SkillProperties& p, app::RandomSeed& random, int32_t needCount,
                                          const SkillConfig& row, Entity master, float prob, const RuleLookups& l) {
    p.CountFlag += 1;
    if (p.CountFlag < static_cast<float>(needCount)) return false;
    p.CountFlag = 0;
    const float bonus = BuffHelper::GetBuffAddFactor(master, app::BuffType::SkillTriggerProb, row.ClassId, row.Id, 0,
                                                     false, l);
    return random.NextFloat() < prob + bonus;
}

void SkillTriggerSystem::ShowPlayerWeaponReload(Entity master, int32_t skillId, Entity cache, float reloadTime,
                                                ParallelWriter writer, int32_t sortKey, const SkillLookups& l) {
    const PlayerWeaponProperties* weapon = l.Weapons.TryGet(master);
    // Only a master with weapon data and a HybridActionBuffer gets a reload display; for the rest
    // the call does nothing.
    if (!weapon || !l.Rules.HybridActions.HasBuffer(master)) return;
    PlayerConfig player;
    if (!CacheHelper::GetPlayerConfig(weapon->CharacterId, cache, l.Cache, player)) return;
    bool show = false;
    // A skill that is neither of the two weapon skills sends no action. For a weapon skill whose
    // show flag is off, a HideReload with time 0 is sent instead.
    if (skillId == weapon->NormalWeaponSkillId) show = player.ShowReloadNormal;
    else if (skillId == weapon->UltimateWeaponSkillId) show = player.ShowReloadUltimate;
    else return;
    HybridActionBuffer action;
    action.HybridActionType = show ? HybridActionType::ShowReload : HybridActionType::HideReload;
    action.FloatValue = show ? reloadTime : 0;
    writer.AppendToBuffer(sortKey, master, action);
    writer.SetBufferEnabled<HybridActionBuffer>(sortKey, master, true);
}

void SkillTriggerSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Skills_ = Query<Buffer<SkillTriggerData>, const MasterCreature, SkillProperties, app::RandomSeed>();
    Lookups_ = SkillLookups(GetWorld());
}

void SkillTriggerSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // While paused no timer advances and no event is cleared, so skills continue from the same
    // state afterwards.
    if (!global || global->InPause()) return;
    if (Skills_.IsEmpty()) return;
    auto writer = Commands().AsParallelWriter();
    const TriggerJob job{DeltaTime(),
                         global->Time(),
                         global->InMonsterPause(),
                         global->Entity,
                         world.GetSingletonEntity<CacheProperties>(),
                         Lookups_,
                         writer};
    Skills_.ParallelForEach([&](Entity skill, int32_t key, DynamicBuffer<SkillTriggerData> events,
                                const MasterCreature& m, SkillProperties& p,
                                app::RandomSeed& random) { job(skill, key, events, m, p, random); });
}

}  // namespace battle
