/*
 * Turns bullets whose split time has come into requests for new bullets and finishes the
 * originals. OnUpdate makes sure that some bullet still waits and that the game is not paused,
 * then runs SplitJob in parallel over the bullets with a split. The job bounds the child counts,
 * hands the children to the command writer (itself for a plain fan, through SplitHoriz for rows)
 * and enables the parent's destroy tag the same way. The clock it compares, RunningTime, is
 * advanced by the mover.
 */
#include "battle/Bullet/BulletSplitSystem.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/Utility/MathHelper.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BulletHelper.h"
#include "platform/engine/EngineLog.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// The counts one split may use: buffs can raise them without limit, and every child is a request.
BulletSplit Bounded(const BulletSplit& split) {
    BulletSplit bounded = split;
    // Counts below 1 weigh as 1, so a fan without rows is measured by its fan count alone.
    const int32_t fans = std::max(split.SplitCount, 1);
    const int32_t rows = std::max(split.HorizCount, 1);
    // Multiplied in 64 bits, since two large counts could overflow 32. A split within the limit
    // goes back untouched: a count of 0 stays 0.
    if (static_cast<int64_t>(fans) * rows <= BulletSplit::MaxChildren) return bounded;
    platform::engine::EngineLog::Error(fmt::format("Bullet Split Error, {0} x {1} children, at most {2} are made",
                                                   fans, rows, BulletSplit::MaxChildren));
    // The fan is served first and the rows share what is left: 100 x 20 asks for 2000, so the 100
    // directions stay and get 1024 / 100 = 10 bullets each, 1000 in all.
    bounded.SplitCount = std::min(fans, BulletSplit::MaxChildren);
    bounded.HorizCount = std::max(BulletSplit::MaxChildren / std::max(bounded.SplitCount, 1), 1);
    bounded.HorizCount = std::min(bounded.HorizCount, rows);
    return bounded;
}

struct SplitJob {
    Entity Global;
    const platform::ecs::ComponentLookup<BulletBombTag>& Bombs;
    const platform::ecs::ComponentLookup<BulletDestroyTag>& Destroys;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;

    void operator()(Entity bullet, int32_t key, const BulletSplit& config, const BulletProperties& b,
                    const platform::ecs::EntityTransform& transform) const {
        // Waiting_ only decides whether the system runs; Bullets_ still holds exploding and
        // finished bullets, which must not split.
        if (Bombs.IsEnabled(bullet) || Destroys.IsEnabled(bullet)) return;
        if (b.RunningTime < config.SplitTime) return;
        const float3 at = transform.Position;
        const BulletSplit split = Bounded(config);
        if (split.SplitCount >= 2) {
            for (int32_t i = 0; i < split.SplitCount; ++i) {
                const float3 fan = app::MathHelper::CalcSectorSplitForward(split.SplitCount, i, split.SplitAngle, b.D1);
                if (split.HorizCount >= 2) {
                    BulletHelper::SplitHoriz(split, b, fan, at, Global, Writer, key);
                    continue;
                }
                BulletCreateBuffer request;
                request.BulletId = split.SplitBulletId;
                request.AtkValue = b.AtkValue;
                request.ShootPos = at;
                request.Direction = fan;
                request.ParentCreature = b.MasterCreature;
                request.BanBuff = b.BanBuff;
                request.SkillEntity = b.SkillEntity;
                request.DisableSplit = !split.NextCanSplit;
                // Stops at 0: a budget of 3 gives the children 2, a budget of 0 gives them 0.
                request.DepthBudget = std::max(split.DepthBudget - 1, 0);
                Writer.AppendToBuffer(key, Global, request);
            }
        } else if (split.HorizCount >= 2) {
            BulletHelper::SplitHoriz(split, b, b.D1, at, Global, Writer, key);
        } else {
            platform::engine::EngineLog::Error("Bullet Split Error, 即没有水平也没有角度分裂, 怎么跑到SplitJob的?");
        }
        // Reached after the error above too: a bullet left alive would come back and log it again
        // every frame.
        Writer.SetComponentEnabled<BulletDestroyTag>(key, bullet, true);
    }
};

}  // namespace

void BulletSplitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Waiting_ = Query<const BulletSplit>();
    Waiting_.WithNone<BulletDestroyTag, BulletBombTag>();
    Bullets_ = Query<const BulletSplit, const BulletProperties, const platform::ecs::EntityTransform>();
    Bombs_ = Lookup<BulletBombTag>();
    Destroys_ = Lookup<BulletDestroyTag>();
}

void BulletSplitSystem::OnUpdate() {
    if (Waiting_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    const SplitJob job{global->Entity, Bombs_, Destroys_, writer};
    Bullets_.ParallelForEach([&](Entity bullet, int32_t key, const BulletSplit& split, const BulletProperties& b,
                                 const platform::ecs::EntityTransform& t) { job(bullet, key, split, b, t); });
}

}  // namespace battle
