// A booted battle with the effect fixture's factory stand-ins, in which an animated effect is built
// while the battle is paused so that no animation step has run when a test takes it over: the
// first unpaused frame is the effect's first step.
#pragma once

#include <cmath>

#include "battle/Effect/EffectProperties.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/Float4x4.h"
#include "tests/battle/Effect/EffectBattle.h"

namespace battle::test {

struct AnimationBattle : EffectBattle {
    explicit AnimationBattle(double step = 0.02, bool withProbe = false) : EffectBattle(withProbe) {
        W.Clock.SetFrameStep(step);
    }

    static EffectCreateBuffer At(platform::engine::float3 pos, platform::engine::quaternion rotation = {0, 0, 0, 1}) {
        EffectCreateBuffer r = Effect(Looping);
        r.Pos = pos;
        r.Rotation = rotation;
        return r;
    }
    // Built in a paused frame; the battle is left running.
    platform::ecs::Entity MakeIdle(const EffectCreateBuffer& r) {
        Global().SetInPause(true);
        const platform::ecs::Entity e = MakeEffect(r);
        Global().SetInPause(false);
        return e;
    }
    // A still entity with a world pose, for followers and beams to aim at.
    platform::ecs::Entity MakeTarget(platform::engine::float3 pos, platform::engine::quaternion rotation = {0, 0, 0, 1}) {
        platform::ecs::Entity e = World().CreateEntity();
        World().AddComponent(e, platform::ecs::EntityTransform{pos, rotation, 1});
        World().AddComponent(e, platform::ecs::WorldMatrix{platform::engine::float4x4::TRS(pos, rotation, 1)});
        return e;
    }
    platform::ecs::EntityTransform& Pose(platform::ecs::Entity e) {
        return World().GetComponent<platform::ecs::EntityTransform>(e);
    }
};

// About +z by degrees.
inline platform::engine::quaternion TurnZ(float degrees) {
    const float half = degrees * 0.017453292f * 0.5f;
    return {0, 0, std::sin(half), std::cos(half)};
}
// The angle about +z of a rotation that only turns about z, in degrees within (-180, 180].
inline float AngleZ(platform::engine::quaternion q) {
    float a = 2 * std::atan2(q.z, q.w) * 57.29578f;
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

}  // namespace battle::test
