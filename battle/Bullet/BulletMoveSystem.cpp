#include "battle/Bullet/BulletMoveSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BulletHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/RowPrefetch.h"

namespace battle {

using app::MathHelper;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

constexpr float kTraceArrival = 0.25f;
constexpr float kCircleTolerance = 0.01f;


// One velocity channel's displacement with the speed before this frame's change.
float3 ChannelStep(float3 direction, float& speed, float acceleration, float dt) {
    if (!MathHelper::IsValid(direction) || !(std::fabs(speed) > 0 || std::fabs(acceleration) > 0)) return {};
    const float3 step = direction * (speed * dt);
    speed += acceleration * dt;
    return step;
}

struct MoveJob {
    float Dt;
    const BulletConfigIndex& Rows;
    BulletRowMemo& Row;
    const platform::ecs::ComponentLookup<platform::ecs::WorldMatrix>& WorldMatrices;
    const platform::ecs::ComponentLookup<InDeadTag>& Deads;
    const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& Transforms;
    OwnerMemo<Entity, bool>& Present;
    // Bit per entity index: whether the bullet's trigger list is on (see OnUpdate).
    const std::vector<uint64_t>& Triggered;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;

    bool HasTriggers(Entity bullet) const {
        const auto i = static_cast<size_t>(bullet.Index);
        return i / 64 < Triggered.size() && ((Triggered[i / 64] >> (i % 64)) & 1u);
    }

    bool WorldPosition(Entity e, float3& out) const {
        const auto* m = WorldMatrices.TryGet(e);
        if (!m) return false;
        out = platform::engine::TranslationOf(m->Value);
        return true;
    }
    bool Alive(Entity e, float3& at) const { return WorldPosition(e, at) && !Deads.IsEnabled(e); }

    void Bomb(int32_t key, Entity bullet) const { Writer.SetComponentEnabled<BulletBombTag>(key, bullet, true); }

    void operator()(Entity bullet, int32_t key, platform::ecs::EntityTransform& transform, BulletProperties& b,
                    app::RandomSeed& random) const {
        // A straight flight reads the first three lines of the row.
        for (size_t line = 0; line < 3; ++line) PrefetchRowAhead(b, 64 * line);
        PrefetchRowAhead(transform);
        // A bullet whose owner is gone is finished and stays where it is (bullets of one owner lie
        // together: the owner's look-up is made once per run of them).
        if (!Present.Get(b.MasterCreature, [&] { return Transforms.HasComponent(b.MasterCreature); })) {
            Writer.SetComponentEnabled<BulletDestroyTag>(key, bullet, true);
            return;
        }
        const BulletConfig* found = Row.Find(Rows, b.BulletId);
        if (!found) return;
        const BulletConfig& row = *found;

        float3 traced;
        if (Alive(b.SkillTraceTarget, traced)) {
            const float3 toward = BulletHelper::SafeNormalize(traced - transform.Position);
            if (MathHelper::IsValid(toward)) b.D1 = toward;
            if (MathHelper::Distance(transform.Position, traced) < kTraceArrival) return Bomb(key, bullet);
        } else if (b.ForceDistance > 0 && b.CurDist >= b.ForceDistance) {
            return Bomb(key, bullet);
        }

        bool orbiting = false;
        float3 centre;
        if (MathHelper::IsValid(b.AroundPos)) {
            centre = b.AroundPos + b.AroundCenterOffset;
            orbiting = true;
        } else if (WorldPosition(b.AroundEntity, centre)) {
            centre = centre + b.AroundCenterOffset;
            orbiting = true;
        }

        if (b.ContTime > 0 && b.RunningTime >= b.ContTime) {
            if (!orbiting) {
                // Drawn on every leg end, so the generator advances the same whether a bounce is left.
                const float r = random.NextFloat();
                const float3 bounce = MathHelper::RotateForward(-b.RunningDirection, 180.0f * r - 90.0f);
                if (BulletHelper::TryBounce(bounce, transform.Position, b)) {
                    b.HitForce = 0;
                    return;
                }
            }
            return Bomb(key, bullet);
        }

        b.RunningTime += Dt;
        float3 parentAt;
        if (WorldPosition(b.TransformParent, parentAt)) {
            transform.Position = parentAt;
            return;
        }
        const float3 step = ChannelStep(b.D1, b.V1, b.A1, Dt) + ChannelStep(b.D2, b.V2, b.A2, Dt);
        float3 base = transform.Position;
        if (orbiting) {
            const float turn = std::fmod(Dt * (b.VTurn * 0.017453292f * 3.1415927f * 360.0f), 360.0f);
            b.AroundAngle += b.ReverseAroundDirection ? -turn : turn;
            b.VTurn += b.ATurn * Dt;
            b.AroundRadiusX += b.AroundRadiusAddSpeed * Dt;
            b.AroundRadiusY += b.AroundRadiusAddSpeed * Dt;
            const float3 onOrbit = std::fabs(b.AroundRadiusX - b.AroundRadiusY) < kCircleTolerance
                                       ? MathHelper::GetCirclePos(b.AroundAngle, b.AroundRadiusX)
                                       : MathHelper::GetEllipsePosition(b.AroundAngle, b.AroundRadiusX,
                                                                        b.AroundRadiusY);
            b.AroundTimer += Dt;
            b.AroundCenterOffset = b.AroundCenterOffset + step;
            base = centre + onOrbit;
        }
        Move(bullet, key, row, base + step, transform, b);
        Home(bullet, key, transform.Position, b);
    }

    void Move(Entity bullet, int32_t key, const BulletConfig& row, float3 to, platform::ecs::EntityTransform& transform,
              BulletProperties& b) const {
        const float3 d = to - transform.Position;
        const float3 unit = BulletHelper::SafeNormalize(d);
        if (MathHelper::IsValid(unit)) b.RunningDirection = unit;
        transform.Position = to;
        const float dist = Length(d);
        b.CurDist += dist;
        if (HasTriggers(bullet)) {
            BulletTriggerBuffer event;
            event.Type = app::EBulletBehaviourTrigger::OnFlyDist;
            event.FlyDist = dist;
            Writer.AppendToBuffer(key, bullet, event);
        }
        if (b.SelfRotateSpeed != 0) {
            transform.Rotation = MathHelper::RotateQuaternion(transform.Rotation, b.SelfRotateSpeed * Dt);
        } else if (!row.BanTurn && MathHelper::IsValid(b.RunningDirection)) {
            transform.Rotation = b.Facing.Of(b.RunningDirection);
        }
    }

    void Home(Entity bullet, int32_t key, float3 position, BulletProperties& b) const {
        if (b.Reflected || b.HeadingMethod == EHeadingMethod::None) return;
        float3 target;
        if (!Alive(b.HeadingToTarget, target)) {
            const bool rechoose =
                b.HeadingMethod == EHeadingMethod::NearEnemy || b.HeadingMethod == EHeadingMethod::RandomEnemy;
            if (rechoose && b.HeadBehaviourId >= 1) {
                Writer.AppendToBuffer(key, bullet, BulletActionBuffer{b.HeadBehaviourId, {}});
                Writer.SetBufferEnabled<BulletActionBuffer>(key, bullet, true);
            }
            return;
        }
        const float3 w = BulletHelper::SafeNormalize(target + b.HeadingOffset - position);
        if (!MathHelper::IsValid(w)) return;  // on the aim point there is no way to turn to
        // More than a full turn in one frame lands exactly on the aim instead of overshooting it.
        const float k = std::clamp(b.VTurn * Dt, 0.0f, 1.0f);
        b.D1 = b.D1 + (w - b.D1) * k;
    }
};

}  // namespace

void BulletMoveSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bullets_ = Query<platform::ecs::EntityTransform, BulletProperties, app::RandomSeed>();
    // Exploding and finished bullets stand still: left out by the query's enabled bits instead of
    // a look-up per bullet (the rows keep their order, so the commands keep theirs).
    Bullets_.WithNone<BulletBombTag, BulletDestroyTag>();
    Cache_ = Lookup<CacheProperties>();
    WorldMatrices_ = Lookup<platform::ecs::WorldMatrix>();
    Deads_ = Lookup<InDeadTag>();
    Transforms_ = Lookup<platform::ecs::EntityTransform>();
    Triggered_ = Query<const platform::ecs::Buffer<BulletTriggerBuffer>>();
}

void BulletMoveSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    Rows_.Refresh(world.GetSingletonEntity<CacheProperties>(), Cache_);
    // Which bullets have their trigger lists on, gathered from the lists' own tables: asking each
    // bullet by entity costs a look-up in the entity slots, one cache miss a bullet. The states
    // hold through the loop, which changes them only through its commands.
    std::fill(TriggeredBits_.begin(), TriggeredBits_.end(), uint64_t{0});
    Triggered_.ForEach([&](Entity bullet, platform::ecs::DynamicBuffer<BulletTriggerBuffer>) {
        const auto i = static_cast<size_t>(bullet.Index);
        if (i / 64 >= TriggeredBits_.size()) TriggeredBits_.resize(i / 64 + 1, 0);
        TriggeredBits_[i / 64] |= uint64_t{1} << (i % 64);
    });
    Present_.Reset(world.Jobs().WorkerCount() + 1);
    Row_.Reset(world.Jobs().WorkerCount() + 1);
    const MoveJob job{DeltaTime(), Rows_, Row_, WorldMatrices_, Deads_, Transforms_, Present_, TriggeredBits_, writer};
    Bullets_.ParallelForEach([&](Entity bullet, int32_t key, platform::ecs::EntityTransform& transform,
                                 BulletProperties& b, app::RandomSeed& random) { job(bullet, key, transform, b, random); });
}

}  // namespace battle
