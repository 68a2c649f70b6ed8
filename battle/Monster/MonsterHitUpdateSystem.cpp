/*
 * Runs two hit effects on each living monster, a sideways shake and a squash, and writes them into
 * its post-transform matrix. OnUpdate fetches pause state, time and the shared HitEffectConfig
 * once, then calls Animate for the monsters in parallel. Animate keeps its progress in
 * MonsterProperties, so the effects carry over from frame to frame.
 */
#include "battle/Monster/MonsterHitUpdateSystem.h"

#include <algorithm>
#include <cmath>

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;

namespace {
// Squash factors this close to 0 mean no reaction ever started.
constexpr float kNoSquash = 0.01f;
}  // namespace

bool MonsterHitUpdateSystem::Animate(MonsterProperties& m, const HitEffectConfig& config, float deltaTime, float now,
                                     platform::engine::float4x4& matrix) {
    float offsetX = 0;
    if (m.HitOffsetDelta > 0) {
        m.HitOffsetTimer -= deltaTime;
        if (m.HitOffsetTimer <= 0) {
            m.HitOffsetTimer = config.Param2;
            m.HitOffset = -m.HitOffset;
            m.HitOffsetDelta -= deltaTime * config.Param3;
            offsetX = m.HitOffset * m.HitOffsetDelta;
        }
    }
    // The shake timer above has already advanced here, but nothing has been written to the matrix
    // yet.
    if (std::fabs(m.HitScaleX) <= kNoSquash && std::fabs(m.HitScaleY) <= kNoSquash) return false;
    if (now - m.HitTime > config.Param6) {
        // The clamp stops a long frame from overshooting 1. With deltaTime 0.02 and Param7 5, k is
        // 0.1 and a factor of 0.6 becomes 0.64.
        const float k = std::clamp(deltaTime * config.Param7, 0.0f, 1.0f);
        m.HitScaleX += k * (1 - m.HitScaleX);
        m.HitScaleY += k * (1 - m.HitScaleY);
    }
    // Built anew from DefaultMatrixScale rather than multiplied in, so the squash does not pile up
    // over frames.
    matrix.c0 = {m.DefaultMatrixScale.x * m.HitScaleX, 0, 0, 0};
    matrix.c1 = {0, m.DefaultMatrixScale.y * m.HitScaleY, 0, 0};
    matrix.c2 = {0, 0, m.DefaultMatrixScale.z, 0};
    matrix.c3 = {offsetX, 0, 0, 1};
    return true;
}

void MonsterHitUpdateSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Monsters_ = Query<platform::ecs::PostMatrix, const CreatureProperties, MonsterProperties>();
    Dead_ = Lookup<InDeadTag>();
    HitConfig_ = Lookup<HitEffectConfig>();
}

void MonsterHitUpdateSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const HitEffectConfig* config = HitConfig_.TryGet(world.GetSingletonEntity<CacheProperties>());
    if (!config) return;
    const float dt = DeltaTime();
    const float now = global->Time();
    Monsters_.ParallelForEach(
        [&](Entity e, platform::ecs::PostMatrix& post, const CreatureProperties&, MonsterProperties& monster) {
            if (Dead_.IsEnabled(e)) return;
            Animate(monster, *config, dt, now, post.Value);
        });
}

}  // namespace battle
