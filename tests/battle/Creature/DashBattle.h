// A combat battle for dashes: a step of 1/32 s so times and distances add up exactly, the effect,
// skill and child-effect consumers replaced so the queues keep what the dash systems wrote, and
// helpers to request dashes and walks through the writer slot.
#pragma once

#include <vector>

#include "battle/Creature/CreatureDrawLineData.h"
#include "battle/Creature/DashFollowLineTag.h"
#include "battle/Creature/DashStartTag.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Global/EffectDestroyBuffer.h"
#include "tests/battle/Creature/CombatBattle.h"

namespace battle::test {

struct DashBattle : CombatBattle {
    static constexpr float Step = 1.0f / 32;

    Entity Dasher;

    explicit DashBattle(app::ECreatureType type = app::ECreatureType::Small)
        : CombatBattle({"FactoryEffectSystem", "FactoryEffectDestroySystem", "FactorySkillSystem",
                        "Effect_DestroyByUid"}) {
        // Set before Start, so the battle runs with this step from its first frame.
        W.Clock.SetFrameStep(Step);
        Start();
        Dasher = Make(type, ETeamId::Monster, 30, {0, 0, 0});
    }

    void Dash(const DashStartTag& d) { Dash(Dasher, d); }
    // Nothing happens at the call itself: the request waits in the writer slot until a frame runs
    // it. The tag is captured by value because the caller's object may be gone by then, and its
    // data is set before it is enabled.
    void Dash(Entity e, const DashStartTag& d) {
        Writer->Pending.push_back([e, d](platform::ecs::CommandBuffer& cb, Entity) {
            cb.SetComponent(e, d);
            cb.SetComponentEnabled<DashStartTag>(e, true);
        });
    }
    void Walk(const DashFollowLineTag& t) {
        // The entity is copied into the closure, so the pending request does not depend on this
        // object.
        Writer->Pending.push_back([e = Dasher, t](platform::ecs::CommandBuffer& cb, Entity) {
            cb.SetComponent(e, t);
            cb.SetComponentEnabled<DashFollowLineTag>(e, true);
        });
    }
    // Unlike the dash and walk requests this writes to the world at once, so the line is there
    // before the next frame begins.
    void Line(platform::engine::float3 start, platform::engine::float3 end, uint32_t uid) {
        World().GetBuffer<CreatureDrawLineData>(Dasher).Add({start, end, uid});
        World().SetBufferEnabled<CreatureDrawLineData>(Dasher, true);
    }

    platform::engine::float3 Pos() { return World().GetComponent<platform::ecs::EntityTransform>(Dasher).Position; }
    void Place(platform::engine::float3 p) {
        World().GetComponent<platform::ecs::EntityTransform>(Dasher).Position = p;
    }
    bool Dashing() { return World().IsComponentEnabled<InDashingTag>(Dasher); }
    // Returned by reference, so a test can change the running dash as well as read it.
    InDashingTag& Running() { return World().GetComponent<InDashingTag>(Dasher); }
    // Frames until the running dash ends, at most `limit`.
    int RunOut(int limit = 400) {
        // Returns 0 if no dash is running, which is also the case right after Dash() until a frame
        // has handled the request. A result equal to the limit means the dash may still be going;
        // the default of 400 frames is 12.5 seconds at this step.
        int n = 0;
        while (Dashing() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    template <class T>
    std::vector<T> Queue() {
        // A copy, so the result keeps its contents when later frames add to the buffer. Reading
        // does not clear the queue.
        std::vector<T> out;
        for (const T& x : World().GetBuffer<T>(Scene.Global)) out.push_back(x);
        return out;
    }
    // The dasher's effects only: the battle's own spawns queue theirs as well.
    std::vector<EffectCreateBuffer> Effects() {
        std::vector<EffectCreateBuffer> out;
        for (const EffectCreateBuffer& e : Queue<EffectCreateBuffer>())
            if (e.Caster == Dasher) out.push_back(e);
        return out;
    }
    std::vector<CreateSkillBuffer> Skills() { return Queue<CreateSkillBuffer>(); }
    std::vector<EffectDestroyBuffer> Erased() { return Queue<EffectDestroyBuffer>(); }
    std::vector<uint32_t> ChildRemovals() {
        std::vector<uint32_t> out;
        // These removals sit in a buffer on the dasher itself, not in the global queue that
        // Erased() reads.
        for (const DestroyEffectChild& d : World().GetBuffer<DestroyEffectChild>(Dasher)) out.push_back(d.Uid);
        return out;
    }
    int HitObstacle() {
        // Counts over the whole log, so a test with several dashes has to compare the totals
        // before and after.
        int n = 0;
        for (const FrameLog& f : Log)
            for (app::ESkillTrigger t : TriggersOf(Dasher, f)) n += t == app::ESkillTrigger::OnDashHitObstacle;
        return n;
    }
};

}  // namespace battle::test
