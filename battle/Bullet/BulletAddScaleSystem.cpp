#include "battle/Bullet/BulletAddScaleSystem.h"

#include <cmath>

#include "app/Game/BuffType.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"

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
    TriggerData_ = Lookup<BulletTriggerData>();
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
    Owners_.Reset(world.Jobs().WorkerCount() + 1);
    Bullets_.ParallelForEach([&](Entity bullet, const BulletProperties& b, platform::ecs::EntityTransform& transform) {
        const BulletConfig* row = Rows_.Find(b.BulletId);
        if (!row) return;
        const OwnerScale& owner = Owners_.Get({b.MasterCreature, b.BulletId}, [&] {
            return OwnerScale{BuffHelper::GetAtkRangeFactors(b.MasterCreature, Rules_),
                              BuffHelper::GetBuffAddFactor(b.MasterCreature, app::BuffType::BulletScale, row->Id,
                                                           row->ClassId, 0, false, Rules_)};
        });
        float v = BuffHelper::ApplyAtkRange(b.SourceScale, owner.Range);
        if (!b.BanBuff) v = BuffHelper::CalcFactor(v, owner.BulletScale);
        if (const BulletTriggerData* data = TriggerData_.TryGet(bullet)) v = BuffHelper::CalcFactor(v, data->ScaleFactor);
        if (std::fabs(transform.Scale - v) > kScaleTolerance) transform.Scale = v;
    });
}

}  // namespace battle
