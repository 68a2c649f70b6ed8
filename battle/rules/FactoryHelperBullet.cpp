// Bullet construction: the row (possibly swapped by a buff), both motion channels, orbit, homing,
// counts, lifetime, splitting, behaviour rules, tail and bullet-to-bullet collision.
#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Utility/MathHelper.h"
#include "battle/Animation/AnimationTailComponent.h"
#include "battle/Bullet/BulletActionBuffer.h"
#include "battle/Bullet/BulletAddScale.h"
#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletCollisionTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletRepel.h"
#include "battle/Bullet/BulletSplit.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Common/MaterialFrame.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/BulletHelper.h"
#include "battle/rules/FactoryHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/engine/NumericCast.h"
#include "platform/physics/BodyComponents.h"

namespace battle {

using app::BuffType;
using platform::engine::SaturatingCast;

// AngleSigned gives degrees, so the angle is halved and turned into radians for a turn about the z
// axis: 90 degrees becomes a half angle of 0.785 and the quaternion {0, 0, 0.707, 0.707}. A
// direction that fails IsValid, or an angle that comes out as NaN, yields identity, so the bad
// value does not reach the bullet's transform.
platform::engine::quaternion FactoryHelper::BulletRotation(float3 direction) {
    if (!app::MathHelper::IsValid(direction)) return platform::engine::quaternion::identity();
    const float a = app::MathHelper::AngleSigned(direction, {0, 1, 0}, {0, 1, -1});
    if (std::isnan(a)) return platform::engine::quaternion::identity();
    const float half = a * 0.017453292f / 2;
    return {0, 0, std::sin(half), std::cos(half)};
}

// Both early returns come before the first command is recorded, so a missing row or a shooter
// without a transform leaves nothing half built in ecb.
void FactoryHelper::CreateBullet(GlobalAspect& global, const CacheAspect& cache, const BulletCreateBuffer& request,
                                 CommandBuffer& ecb, const RuleLookups& l) {
    BulletConfig row;
    if (!cache.GetBulletConfig(request.BulletId, row)) {
        app::Dbg::LogError("Create Bullet Error, 找不到配置, BulletId:{0}", request.BulletId);
        return;
    }
    const Entity shooter = request.ParentCreature;
    if (!l.Transforms.HasComponent(shooter)) return;

    // The swap has to come first, because scale, speed, buff look-ups, splitting and triggers
    // below all read whichever row is left here. With several ids offered, one is drawn at random;
    // if that id has no row, the error is logged and the requested row stays in use.
    IdList replacements;
    BuffHelper::GetBuffAttachInt(shooter, BuffType::ReplaceBullet, row.Id, row.ClassId, 0, l, replacements);
    if (!replacements.IsEmpty()) {
        const int32_t pick = replacements[global.Random->NextIndex(static_cast<uint32_t>(replacements.Length()))];
        BulletConfig replaced;
        if (cache.GetBulletConfig(pick, replaced)) row = replaced;
        else app::Dbg::LogError("Create Bullet Error, ReplaceBullet Buff替换过来的的子弹ID配置表力没有, BulletId:{0}",
                                request.BulletId);
    }

    const PrefabCreateInfo info = GetPrefabInfo(global, row.ResourceId);
    // The factors multiply: a prefab scale of 0.5, a row scale of 2 and a request factor of 1.5
    // give 1.5. A request factor of zero or less counts as not given.
    float scale = info.PrefabScale * row.Scale;
    if (request.ScaleFactor > 0) scale *= request.ScaleFactor;
    const bool forceHitAlive = l.Transforms.HasComponent(request.ForceHitCreature);
    // A forced target rules out flight even if that creature no longer has a transform, while
    // forceHitAlive needs the transform. The two are not opposites, and only forceHitAlive changes
    // the lifetime below.
    const bool flies = scale > 0 && request.ForceHitCreature.IsNull() && !request.ImmediatelyBomb;
    if (flies && !info.PrefabLoop)
        app::Dbg::LogError("子弹特效配置错误，子弹必须用循环特效！ bulletId:{0}", row.Id);
    const Entity e = CreateResourceEntity(global, info, shooter, ecb,
                                          row.UnderCreature ? EEntityType::UnderCreature : EEntityType::Bullet, scale,
                                          HybridType::Effect, 0, !flies, false);
    if (IsDrawnDirectly(global, info)) ecb.AppendToBuffer(global.Entity, SetEntityAlphaBuffer{e, shooter, info.Alpha});

    float acceleration = 0;
    float velocity = BulletHelper::CalcBulletVelocity(shooter, request.BanBuff, row, acceleration, l);
    if (request.SpeedFactor > 0) velocity *= request.SpeedFactor;

    float contTime = BuffHelper::CalcContTime(row.ContTime, shooter, l);
    contTime = BuffHelper::CalcFactor(
        contTime, BuffHelper::GetBuffAddFactor(shooter, BuffType::BulletContTime, row.Id, 0, 0, false, l));
    // Set after both buff steps so that neither can stretch it: a forced target that is still
    // present gives a lifetime of exactly 1.
    if (forceHitAlive) contTime = 1;

    // A bounce count of -1 is a special value that must survive: adding a buff of 2 would turn it
    // into an ordinary count of 1.
    int32_t bounce = row.BounceCount;
    if (bounce != -1 && !request.BanBuff && !request.DisableBounce)
        bounce += SaturatingCast<int32_t>(BuffHelper::GetBuffAddValue(shooter, BuffType::BulletBounce, row.Id,
                                                                      row.ClassId, l));
    int32_t damageCount = row.DamageCount;
    if (damageCount >= 1 && !request.BanBuff)
        damageCount += SaturatingCast<int32_t>(BuffHelper::GetBuffAddValue(shooter, BuffType::BulletDamageCount,
                                                                           row.Id, row.ClassId, l));

    // A negative request budget means the row decides; a request budget of 0 is kept as 0 and so
    // turns splitting off.
    const int32_t depthBudget = request.DepthBudget >= 0 ? request.DepthBudget : row.DepthBudget;
    if (!request.DisableSplit && depthBudget > 0) {
        int32_t splitCount = 0;
        float splitAngle = 0;
        BulletHelper::CalcSplitInfo(row, !request.BanBuff, shooter, splitCount, splitAngle, l);
        int32_t horizCount = row.HorizCount < 1 ? 1 : row.HorizCount;
        float horizDist = row.HorizDist;
        const auto horiz =
            BuffHelper::GetBuffFactorAndValue(shooter, BuffType::BulletSplitHoriz, row.Id, row.ClassId, 0, false, l);
        if (horiz.Value > 0 || horiz.Factor > 0) {
            // The flat value goes in before the factor, so the factor acts on the added bullets
            // too: a row count of 1 and a value of 2 hand 3 to CalcFactor. The spacing then comes
            // from the buff and the row's HorizDist is dropped.
            const float added = static_cast<float>(horizCount + SaturatingCast<int32_t>(horiz.Value));
            horizCount = SaturatingCast<int32_t>(BuffHelper::CalcFactor(added, horiz.Factor));
            horizDist = horiz.Temp;
        }
        // A horizontal count of 1 with a split count of 0 or 1 adds no component. Without a split
        // id of its own the bullet splits into its own row, and the flag after the id tells the
        // two cases apart.
        if (horizCount > 1 || splitCount >= 2)
            ecb.AddComponent(e, BulletSplit{splitCount, splitAngle, row.SplitTime,
                                            row.SplitBulletId > 0 ? row.SplitBulletId : row.Id, row.SplitBulletId > 0,
                                            horizCount, horizDist, depthBudget});
    }

    ecb.AddComponent(e, app::RandomSeed{global.CreateRandomSeed(), 0});

    const float baseRadius = request.BombRadius > 0 ? request.BombRadius : row.BombRadius;
    const float bombRadius = BulletHelper::CalcBulletBombRadius(row, request.BanBuff, shooter, request.ImmediatelyBomb,
                                                                request.ForceHitCreature, baseRadius, l);

    // The offset counts in lengths of Direction, which is not normalised here: from (2, 3, 0)
    // along (0, 1, 0) with an offset of 0.5 the bullet starts at (2, 3.5, 0). The properties, the
    // tail and the transform all use the shifted point, so they agree.
    float3 startPos = request.ShootPos;
    if (app::MathHelper::IsValid(request.Direction) && l.Transforms.HasComponent(request.SkillEntity) &&
        row.SkillOffset > 0)
        startPos = startPos + request.Direction * row.SkillOffset;

    float unused = 0;
    const bool orbits = l.Transforms.HasComponent(request.AroundEntity) || app::MathHelper::IsValid(request.AroundPos);
    const bool traces = l.Creatures.HasComponent(request.TraceCreature);
    BulletProperties p;
    p.BulletId = row.Id;
    p.CreateTime = global.Time();
    p.BombRadius = bombRadius;
    p.AtkValue = request.AtkValue;
    p.MasterCreature = shooter;
    p.HitForce = request.DisableHitForce ? 0 : row.HitForce;
    p.ForceHitCreature = request.ForceHitCreature;
    p.ShootPos = startPos;
    p.SkillEntity = request.SkillEntity;
    p.AllowSkillEndAction = request.AllowSkillEndAction;
    p.SkillEndActionIndex = request.SkillEndActionIndex;
    p.DepthBudget = depthBudget;
    p.BanBuff = request.BanBuff;
    p.TransformParent = request.TransformParent;
    p.ResourceScale = info.PrefabScale;
    p.MaxBounceCount = bounce;
    p.MaxDamageCount = damageCount;
    p.ContTime = contTime;
    p.RunningDirection = request.Direction;
    p.SelfRotateSpeed = row.SelfRotateSpeed;
    p.SkillTraceTarget = request.TraceCreature;
    p.DamageShape = row.DamageShape;
    p.DamageShapeParam = row.DamageShapeParam;
    p.ForceDistance = request.ForceDistance;
    p.D1 = request.Direction;
    // One speed feeds one of two channels. With velocity 8 and acceleration 2, an orbiting bullet
    // gets V1 0, A1 0, VTurn 8 and ATurn 2, and a plain one gets V1 8, A1 2 and no turn. Homing
    // puts TraceTurnSpeed into VTurn in both cases and leaves the other three as they are.
    p.V1 = orbits ? 0 : velocity;
    p.A1 = orbits ? 0 : acceleration;
    p.VTurn = traces ? TraceTurnSpeed : (orbits ? velocity : 0);
    p.ATurn = orbits ? acceleration : 0;
    p.AroundEntity = request.AroundEntity;
    p.AroundPos = request.AroundPos;
    p.AroundRadiusX = BuffHelper::CalcAtkRange(request.AroundRadiusX, shooter, l, unused);
    p.AroundRadiusY = BuffHelper::CalcAtkRange(request.AroundRadiusY, shooter, l, unused);
    p.ReverseAroundDirection = request.ReverseAround;
    p.AroundAngle = request.AroundDefaultAngle;
    p.SourceScale = scale;
    ecb.AddComponent(e, p);

    const platform::engine::quaternion rotation =
        row.BanTurn ? platform::engine::quaternion::identity() : BulletRotation(request.Direction);

    IdList behaviours;
    BuffHelper::GetBuffAttachInt(shooter, BuffType::AddBulletBehaviour, row.Id, row.ClassId, 0, l, behaviours);
    // A row behaviour below 1 means none, and then no replacement is looked up either. Otherwise
    // the first id from the change buff takes its place, and further ids are ignored.
    if (row.Behaviour >= 1) {
        IdList changed;
        BuffHelper::GetBuffAttachInt(shooter, BuffType::ChangeBulletBehaviour, row.Id, row.ClassId, row.Behaviour, l,
                                     changed);
        behaviours.Add(changed.IsEmpty() ? row.Behaviour : changed[0]);
    }
    ecb.AddComponent(e, BulletTriggerData{request.AtkValue.Atk, 0, 0});
    // The buffers are added before AddBehaviour runs and start switched off. The loop below
    // switches the trigger and behaviour buffers on only if there is at least one behaviour; the
    // action buffer stays off here.
    ecb.AddBuffer<BulletTriggerBuffer>(e);
    ecb.SetBufferEnabled<BulletTriggerBuffer>(e, false);
    ecb.AddBuffer<BulletBehaviourBuffer>(e);
    ecb.SetBufferEnabled<BulletBehaviourBuffer>(e, false);
    ecb.AddBuffer<BulletActionBuffer>(e);
    ecb.SetBufferEnabled<BulletActionBuffer>(e, false);
    for (size_t i = 0; i < behaviours.Length(); ++i) {
        BulletHelper::AddBehaviour(global, cache, behaviours[i], e, ecb);
        ecb.SetBufferEnabled<BulletTriggerBuffer>(e, true);
        ecb.SetBufferEnabled<BulletBehaviourBuffer>(e, true);
    }

    ecb.AddComponent(e, MaterialFrame{0});
    ecb.AddBuffer<BulletHitCreature>(e);
    ecb.AddComponent(e, BulletAddScale{});
    ecb.SetComponentEnabled<BulletAddScale>(e, false);
    ecb.AddComponent(e, BulletRepel{});
    ecb.SetComponentEnabled<BulletRepel>(e, false);
    ecb.AddComponent(e, BulletBombTag{});
    ecb.SetComponentEnabled<BulletBombTag>(e, request.ImmediatelyBomb);
    ecb.AddComponent(e, BulletDestroyTag{});
    ecb.SetComponentEnabled<BulletDestroyTag>(e, false);

    if (row.TailCount >= 1 && row.TailResource >= 1) {
        // The interval is the time in which the row's speed covers half a unit, for example 0.05
        // at speed 10. The fixed 0.1 keeps a row speed of zero from dividing by zero.
        const float interval = row.Velocity > 0 ? 0.5f / row.Velocity : 0.1f;
        ecb.AddComponent(e, AnimationTailComponent{row.TailResource, 0, row.TailCount, interval, 0, velocity, startPos,
                                                   scale, shooter});
    }

    ecb.AddComponent(e, platform::ecs::EntityTransform{startPos, rotation, scale});

    // The trigger is raised for the shooter and carries the id and class of the row in use after
    // any swap. A skill entity without a SkillTag reports skill id 0.
    SkillTriggerData created(app::ESkillTrigger::OnBulletCreate);
    created.IntValue1 = row.Id;
    created.IntValue2 = row.ClassId;
    const SkillTag* skillTag = l.SkillTags.TryGet(request.SkillEntity);
    created.FloatValue1 = skillTag ? static_cast<float>(skillTag->Id) : 0.0f;
    SkillHelper::DoSkillTrigger(shooter, created, ecb, l);

    app::ECollisionBulletType collision = row.CollisionWithBullet;
    IdList collisionTypes;
    BuffHelper::GetBuffAttachInt(shooter, BuffType::BulletChangeCollisionType, row.Id, row.ClassId, 0, l,
                                 collisionTypes);
    if (!collisionTypes.IsEmpty()) collision = static_cast<app::ECollisionBulletType>(collisionTypes[0]);
    if (collision != app::ECollisionBulletType::None) {
        ecb.AddComponent(e, platform::physics::BodyCollider{cache.CacheProperties->BulletCollider});
        ecb.AddComponent(e, BulletCollisionTag{row.Id, collision, request.AtkValue.Team});
        // Mass 5 and damping 5 count only for the Dynamic body, which gets an inverse mass of 0.2.
        // For a Static one CreatePhysicsBody adds just the world index and ignores both numbers.
        if (collision == app::ECollisionBulletType::PhysicCollision)
            PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Dynamic, ecb, 5, 5);
        else PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Static, ecb, 5, 5);
    }
}

}  // namespace battle
