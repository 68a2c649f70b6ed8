#include "battle/Bullet/BulletAddScaleSystem.h"

#include <cmath>

#include "app/Game/BuffType.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/RowPrefetch.h"

namespace battle {

using platform::ecs::Entity;

namespace {

constexpr float kScaleTolerance = 0.01f;  // smaller changes leave the transform alone

}  // namespace

void BulletAddScaleSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Growing_ = Query<BulletAddScale, BulletTriggerData, BulletProperties, const platform::ecs::EntityTransform>();
    Growing_.WithNone<BulletDestroyTag>();  // by the enabled bits, not a look-up per bullet
    Bullets_ = Query<const BulletProperties, platform::ecs::EntityTransform>();
    // The same bullets in two loops, by whether their table holds a scale factor, so no row looks
    // its factor up by entity.
    WithFactor_ = Query<const BulletProperties, platform::ecs::EntityTransform, const BulletTriggerData>();
    WithoutFactor_ = Query<const BulletProperties, platform::ecs::EntityTransform>();
    WithoutFactor_.WithNone<BulletTriggerData>();
    Cache_ = Lookup<CacheProperties>();
    Rules_ = RuleLookups(GetWorld());
}

void BulletAddScaleSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Entity cache = world.GetSingletonEntity<CacheProperties>();
    const float dt = DeltaTime();
    Rows_.Refresh(cache, Cache_);

    auto writer = Commands().AsParallelWriter();
    Growing_.ParallelForEach([&](Entity bullet, int32_t key, BulletAddScale& grow, BulletTriggerData& data,
                                 BulletProperties& b, const platform::ecs::EntityTransform&) {
        // Tested before growing: the last step may carry the growth past its end.
        if (grow.Curr >= grow.Max) {
            writer.SetComponentEnabled<BulletAddScale>(key, bullet, false);
            return;
        }
        const float step = dt * grow.Speed;
        grow.Curr += step;
        if (b.BombRadius > 0) b.BombRadius += step;
        data.ScaleFactor += step;
    });

    // The owner's sums are the same for all its bullets of one kind: walked once per run of them.
    // Each row writes only its own scale and the owner's sums are read-only here, so the two loops
    // give what one loop over all bullets gives.
    Owners_.Reset(world.Jobs().WorkerCount() + 1);
    Row_.Reset(world.Jobs().WorkerCount() + 1);
    auto rescale = [&](const BulletProperties& b, platform::ecs::EntityTransform& transform, const float* factor) {
        PrefetchRowAhead(b);
        const BulletConfig* row = Row_.Find(Rows_, b.BulletId);
        if (!row) return;
        const OwnerScale& owner = Owners_.Get({b.MasterCreature, b.BulletId}, [&] {
            return OwnerScale{BuffHelper::GetAtkRangeFactors(b.MasterCreature, Rules_),
                              BuffHelper::GetBuffAddFactor(b.MasterCreature, app::BuffType::BulletScale, row->Id,
                                                           row->ClassId, 0, false, Rules_)};
        });
        float v = BuffHelper::ApplyAtkRange(b.SourceScale, owner.Range);
        if (!b.BanBuff) v = BuffHelper::CalcFactor(v, owner.BulletScale);
        if (factor) v = BuffHelper::CalcFactor(v, *factor);
        if (std::fabs(transform.Scale - v) > kScaleTolerance) transform.Scale = v;
    };
    WithFactor_.ParallelForEach(
        [&](const BulletProperties& b, platform::ecs::EntityTransform& transform, const BulletTriggerData& data) {
            rescale(b, transform, &data.ScaleFactor);
        });
    WithoutFactor_.ParallelForEach([&](const BulletProperties& b, platform::ecs::EntityTransform& transform) {
        rescale(b, transform, nullptr);
    });
}

}  // namespace battle
