/*
 * Advances a creature's emitters, fires those that are due, then drops those whose lifetime is
 * over. Emitter counters change in place, while bullets and muzzle effects are only queued as
 * records on the global entity. Firing comes before expiry, so an emitter ending this frame can
 * still release a due volley.
 */
#include "battle/Creature/Creature_ShootBullet.h"

#include "app/Debug/Dbg.h"
#include "app/Utility/MathHelper.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/FactoryHelper.h"

namespace battle {

using app::MathHelper;
using platform::engine::float3;

namespace {

// Without a RotateSpeed the angle steps per bullet, also within a volley: a RotateAngle of 10
// gives 0, 10, 20. With one it follows ContTimer, so a speed of 90 at 0.5 seconds gives 45 and the
// whole volley shares that direction.
float3 VolleyDirection(const ShootBulletBuffer& e) {
    if (e.RotateSpeed == 0)
        return MathHelper::RotateForward(e.Direction, e.RotateAngle * static_cast<float>(e.AlreadyShootCount));
    return MathHelper::RotateForward(e.Direction, e.RotateSpeed * e.ContTimer);
}

EffectCreateBuffer MuzzleEffect(const ShootBulletBuffer& e, platform::ecs::Entity shooter, uint32_t uid,
                                float3 shooterPos, float3 origin, float3 shootPos, float3 direction) {
    EffectCreateBuffer fx{};
    fx.Uid = uid;
    fx.ResourceId = e.MuzzleEffectId;
    fx.Caster = shooter;
    // An offset from the shooter, which is the effect's parent; CenterPos below takes the origin
    // unchanged.
    fx.Pos = shootPos - shooterPos;
    fx.Rotation = MathHelper::getQuaternionByForward(shootPos, direction);
    fx.DelayDestroy = e.MuzzleAliveTime;
    fx.Scale = e.MuzzleScale <= 0 ? 1.0f : e.MuzzleScale;
    fx.Parent = shooter;
    fx.ParentLocalZ = 0.2f;
    fx.UnderCreature = true;
    fx.RotateData.Enable = e.RotateSpeed != 0;
    fx.RotateData.Speed = e.RotateSpeed;
    fx.RotateData.CenterPos = origin;
    fx.RotateData.Radius = e.StartOverDist;
    fx.RotateData.UseAtkRange = true;
    // Copied after the fallback above, so a MuzzleScale of 0 arrives here as 1.
    fx.RotateData.SourceScale = fx.Scale;
    fx.RotateData.MasterCreature = shooter;
    return fx;
}

}  // namespace

void Creature_ShootBullet::Shoot(Entity shooter, int32_t key, float dt, Entity global,
                                 const CreatureProperties& props, const platform::ecs::EntityTransform& transform,
                                 app::RandomSeed& random, platform::ecs::DynamicBuffer<ShootBulletBuffer> emitters,
                                 platform::ecs::CommandBuffer::ParallelWriter& writer) {
    const AtkValue atk(props.AtkValue.Atk, props.AtkValue.Crit, props.AtkValue.CritDamage, props.AtkValue.Team);
    // Emitters are plain records, advanced in place, last first.
    for (int32_t i = emitters.Length() - 1; i >= 0; --i) {
        ShootBulletBuffer& e = emitters[i];
        // A count below 1 would fire nothing. It is corrected in the emitter itself, so the error
        // is logged once and not every frame.
        if (e.IntervalShootCount <= 0) {
            app::Dbg::LogError("creature shoot bullet error, intervalShootCount <= 0?");
            e.IntervalShootCount = 1;
        }
        // At most one volley leaves per frame: an interval of 0.1 and a step of 0.25 still fire
        // one. ContTimer grows before firing, so a sweep's direction already includes this step.
        e.ShootTimer -= dt;
        e.ContTimer += dt;
        if (e.ShootTimer > 0) continue;
        for (int32_t n = 0; n < e.IntervalShootCount; ++n) {
            const float3 direction = VolleyDirection(e);
            // A valid ForceShootPos pins the origin; otherwise it follows the shooter from volley
            // to volley.
            const float3 origin = MathHelper::IsValid(e.ForceShootPos) ? e.ForceShootPos : transform.Position;
            const float3 shootPos = origin + e.MuzzlePos + direction * e.StartOverDist;
            // The count rises after each bullet, so later volleys add no second effect. The
            // generator is drawn from only here, and an emitter without a muzzle effect leaves it
            // untouched.
            if (e.AlreadyShootCount == 0 && e.MuzzleEffectId > 0) {
                const uint32_t uid = FactoryHelper::GetRandomUid(random);
                writer.AppendToBuffer(key, global,
                                      MuzzleEffect(e, shooter, uid, transform.Position, origin, shootPos, direction));
                // Remembered only for an effect without a lifetime of its own, so that the expiry
                // loop can ask for its destruction.
                if (e.MuzzleAliveTime <= 0) e.MuzzleRuntimeId = uid;
            }
            BulletCreateBuffer bullet{};
            bullet.BulletId = e.BulletId;
            bullet.AtkValue = atk;
            bullet.ShootPos = shootPos;
            bullet.Direction = direction;
            bullet.ParentCreature = shooter;
            bullet.DisableSplit = e.DisableSplit;
            bullet.SkillEntity = e.SkillEntity;
            bullet.DepthBudget = e.DepthBudget;
            writer.AppendToBuffer(key, global, bullet);
            ++e.AlreadyShootCount;
        }
        // The overshoot below zero is dropped: the next volley waits a whole interval.
        e.ShootTimer = e.ShootInterval;
    }
    // Runs backwards so that a removal cannot disturb the indices still to be visited.
    for (int32_t i = emitters.Length() - 1; i >= 0; --i) {
        const ShootBulletBuffer& e = emitters[i];
        // Reaching the limit exactly counts as over. A MaxContTime of 0 still passes the firing
        // loop once, which makes a single volley if the shoot timer is due.
        if (e.MaxContTime > e.ContTimer) continue;
        if (e.MuzzleAliveTime <= 0 && e.MuzzleRuntimeId != 0) {
            writer.AppendToBuffer(key, shooter, DestroyEffectChild{e.MuzzleRuntimeId});
            writer.SetBufferEnabled<DestroyEffectChild>(key, shooter, true);
        }
        emitters.RemoveAt(i);
    }
    // Switched off only when no emitter is left, so an idle shooter drops out of the query.
    if (emitters.IsEmpty()) writer.SetBufferEnabled<ShootBulletBuffer>(key, shooter, false);
}

void Creature_ShootBullet::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Shooters_ = w.Query<platform::ecs::Buffer<ShootBulletBuffer>, const platform::ecs::EntityTransform,
                        app::RandomSeed>();
    Creatures_ = w.Lookup<CreatureProperties>();
}

void Creature_ShootBullet::Run(GlobalAspect& global) {
    const float dt = DeltaTime();
    const Entity factory = global.Entity;
    auto writer = Commands().AsParallelWriter();
    Shooters_.ParallelForEach([&](Entity e, int32_t key, platform::ecs::DynamicBuffer<ShootBulletBuffer> emitters,
                                  const platform::ecs::EntityTransform& transform, app::RandomSeed& random) {
        // A shooter without properties has no attack values to give its bullets, so its emitters
        // neither advance nor expire.
        const CreatureProperties* props = Creatures_.TryGet(e);
        if (!props) return;
        Shoot(e, key, dt, factory, *props, transform, random, emitters, writer);
    });
}

}  // namespace battle
