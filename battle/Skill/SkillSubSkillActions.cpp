/*
 * Turns the end actions that cast sub-skills into requests on the global entity's queue. Run wraps
 * the action context and picks one fixed or drawn sub-skill, or a burst. A single cast checks the
 * chain's budget, reads its parameters, works out start and delay, and checks the queue before it
 * counts the link and sends the request. The chain's root, count and maximum live in the casting
 * skill's properties and are copied into the request of each further link.
 */
#include "battle/Skill/SkillSubSkillActions.h"

#include "battle/Skill/SkillActionFamilies.h"

#include <algorithm>

#include "app/Debug/Dbg.h"
#include "app/Game/BuffType.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/RuleWriter.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using app::BuffType;
using app::ESkillAction;
using app::MathHelper;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// Holds only a reference, so it must not outlive the context. Its const methods still change the
// skill, as Cast raises the count through V.P.
struct SubSkillCast {
    const SkillActionContext& V;

    bool IsSubSkill() const { return V.P.RootSkillId != 0; }
    // With a maximum of 3, counts 0, 1 and 2 may still cast and 3 is spent; a maximum of 0 is
    // never spent.
    bool BudgetSpent() const { return V.P.MaxRecursion != 0 && V.P.RecursionCount >= V.P.MaxRecursion; }

    // Requests the factory has not served yet, as the frame began.
    int32_t Room() const {
        // The result can be negative: 250 waiting leave 6, 300 leave -44. Callers must therefore
        // compare it with 1 or clamp it.
        const auto queue = V.L.SkillRequests.TryGet(V.Global);
        const int32_t waiting = queue.IsCreated() ? queue.Length() : 0;
        return SkillSubSkillActions::MaxWaitingRequests - waiting;
    }
    void SayDropped(int32_t skillId) const {
        app::Dbg::LogError("CastSkill error, {0} skill requests wait already, sub-skill {1} of skillId:{2} dropped",
                           SkillSubSkillActions::MaxWaitingRequests, skillId, V.P.Id);
    }
    bool HasRoom(int32_t skillId) const {
        if (Room() >= 1) return true;
        SayDropped(skillId);
        return false;
    }

    // The master's own position, or where the entry started when it has none.
    float3 MasterPos() const {
        const float3* at = V.L.Position(V.Master);
        return at ? *at : V.Entry.StartPos;
    }
    SkillPrevTarget PrevTarget() const { return {true, V.Entry.Entity, V.TargetPos}; }

    void Queue(const CreateSkillBuffer& request) const { V.Writer.AppendToBuffer(V.Key, V.Global, request); }

    // The trigger names the chain's first skill and its class, not the link that ran out, so
    // listeners can match the chain by its root. A missing root row ends the chain without a
    // trigger.
    void ChainOver() const {
        const int32_t root = V.P.RootSkillId;
        if (root <= 0) {
            app::Dbg::LogError("技能递归结束但 rootSkillId == 0?, skillId:{0}", V.P.Id);
            return;
        }
        SkillConfig rootRow;
        if (!CacheHelper::GetSkillConfig(root, V.Cache, V.L.Cache, rootRow)) return;
        SkillTriggerData over(app::ESkillTrigger::OnSkillRecursionOver);
        over.IntValue1 = rootRow.ClassId;
        over.IntValue2 = root;
        SkillHelper::DoSkillTrigger(V.Master, over, RuleWriter(V.Writer, V.Key), V.L.Rules);
    }

    void Cast(bool random) const {
        // Comes before the parameters are read, so a spent chain is reported even when this action
        // names no valid skill.
        if (BudgetSpent()) {
            ChainOver();
            return;
        }
        const SkillActionConfig& a = V.A;
        int32_t skillId = 0;
        float delay = 0, spread = 0;
        int32_t startMode = 0, budget = 0;
        // The two forms place their parameters differently: the random one has four ids, then
        // delay, start mode and budget, and no spread; the fixed one has id, delay, start mode,
        // budget and spread.
        if (random) {
            int32_t candidates[4];
            uint32_t n = 0;
            // Only positive ids are kept, packed to the front: 12, 0, 30, 0 gives candidates 12
            // and 30 with n = 2, each in reach of the draw.
            for (const double p : {a.Param1, a.Param2, a.Param3, a.Param4})
                if (const int32_t id = MathHelper::ToInt(p); id > 0) candidates[n++] = id;
            const uint32_t picked = V.Random.NextIndex(n);  // drawn even when there is nothing to pick
            if (n == 0) return;
            skillId = candidates[picked];
            delay = MathHelper::ToFloat(a.Param5);
            startMode = MathHelper::ToInt(a.Param6);
            budget = MathHelper::ToInt(a.Param7);
        } else {
            skillId = MathHelper::ToInt(a.Param1);
            delay = MathHelper::ToFloat(a.Param2);
            startMode = MathHelper::ToInt(a.Param3);
            budget = MathHelper::ToInt(a.Param4);
            spread = MathHelper::ToFloat(a.Param5);
        }
        if (skillId < 1) return;
        // Only a positive budget is raised by buffs. Adding to 0 would turn a chain without a
        // limit into a limited one.
        if (budget > 0)
            budget += MathHelper::ToInt(BuffHelper::GetBuffAddValue(V.Master, BuffType::SkillRecursionCount,
                                                                    V.Row.ClassId, V.Row.Id, V.L.Rules));
        Entity startEntity = V.Master;
        float3 startPos = MasterPos();
        // Start mode 1 begins at the target; any other value keeps the master.
        if (startMode == 1) {
            startEntity = V.Entry.Entity;
            startPos = V.TargetPos;
        }
        // A sub-skill without a delay of its own gets none from this buff.
        if (delay > 0)
            delay += BuffHelper::GetBuffAddFactor(V.Master, BuffType::SkillDelayTime, V.Row.ClassId, V.Row.Id, 0,
                                                  false, V.L.Rules);
        // Maps a draw of 0 to 1 onto -1 to 1: with a spread of 0.2, a draw of 0.75 adds 0.1 and
        // one of 0.25 takes 0.1 away.
        if (spread > 0) delay += spread * (2 * V.Random.NextFloat() - 1);
        // Sub-skills cast for the several targets of one cast start a hundredth of a second apart.
        delay += V.Entry.CastIndex * 0.01f;
        // Must stay before the count is raised below, so that a dropped request uses up none of
        // the budget.
        if (!HasRoom(skillId)) return;

        CreateSkillBuffer request(V.Master, skillId, V.P.AtkValue, startEntity, startPos, PrevTarget());
        request.CastDelay = delay;
        if (IsSubSkill()) {
            // Only the root skill counts, and it does so before the copy. In a chain 10, 20, 10
            // with root 10, the step from 10 to 20 adds one and the step back adds none.
            if (V.P.RootSkillId == V.P.Id) V.P.RecursionCount += 1;
            request.RootSkillId = V.P.RootSkillId;
            request.Recursion = V.P.RecursionCount;
            request.MaxRecursion = V.P.MaxRecursion;
        } else {
            // The sub-skill becomes the root of a new chain. The action's budget is used only
            // here; later links copy the maximum they were given.
            request.RootSkillId = skillId;
            request.MaxRecursion = budget;
        }
        Queue(request);
    }

    // A burst of one sub-skill, outside the budget; bounded by the queue, though its first skill is
    // always cast.
    void CastCount() const {
        const SkillActionConfig& a = V.A;
        const int32_t skillId = MathHelper::ToInt(a.Param1);
        if (skillId < 1) return;
        const float interval = MathHelper::ToFloat(a.Param2);
        const float first = MathHelper::ToFloat(a.Param4);
        const int32_t asked = std::max(1, MathHelper::ToInt(a.Param3));
        // If 10 are asked for and 4 fit, 4 are cast; with no room left it is still 1.
        const int32_t count = std::min(asked, std::max(Room(), 1));
        if (count < asked) SayDropped(skillId);
        for (int32_t k = 0; k < count; ++k) {
            CreateSkillBuffer request(V.Master, skillId, V.P.AtkValue, V.Master, MasterPos(), PrevTarget());
            // Each skill of the burst is the root of its own chain, whatever chain the caster
            // belongs to.
            request.RootSkillId = skillId;
            // With P4 = 0.5 and P2 = 0.2 the delays are 0.5, 0.7, 0.9 and so on.
            request.CastDelay = first + interval * static_cast<float>(k);
            Queue(request);
        }
    }
};

}  // namespace

// False only for an action that is none of the three; a cast that was dropped or had no valid id
// still returns true.
bool SkillSubSkillActions::Run(const SkillActionContext& c) {
    const SubSkillCast cast{c};
    switch (c.A.Action) {
        case ESkillAction::CastSkill: cast.Cast(false); return true;
        case ESkillAction::CastSkillRandom: cast.Cast(true); return true;
        case ESkillAction::CastSkillCount: cast.CastCount(); return true;
        default: return false;
    }
}

bool RunSkillSubSkillAction(const SkillActionContext& c) { return SkillSubSkillActions::Run(c); }

}  // namespace battle
