/*
 * Builds the battle's entities, from buffs, skills and effects to monsters, heroes, drops, damage
 * numbers, bars and shadows, by recording commands instead of changing the world on the spot. The
 * usual path starts at a request and its config row, resolves the resource to a template,
 * instantiates it and then attaches components. What is drawn directly gets its real template,
 * while the rest gets an empty entity with a link tag that describes the view. Many state
 * components are added switched off, so that later code only has to enable them. The builders
 * share the global aspect, which supplies uids, seeds, time and pause state, and whose entity
 * holds queues for effects, alpha changes and destruction.
 */
#include "battle/rules/FactoryHelper.h"

#include "app/Debug/Dbg.h"
#include "app/Utility/ColorHelper.h"
#include "app/Utility/MathHelper.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Animation/AnimationFollowComponent.h"
#include "battle/Animation/AnimationMoveComponent.h"
#include "battle/Animation/AnimationRotateComponent.h"
#include "battle/Animation/AnimationScaleComponent.h"
#include "battle/Animation/AnimationStretchComponent.h"
#include "battle/Animation/DamageNumberProperties.h"
#include "battle/Buff/BuffDotDamage.h"
#include "battle/Buff/BuffGenerateCollisionDamage.h"
#include "battle/Buff/BuffIntervalAddBuff.h"
#include "battle/Buff/BuffTimeProperty.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Common/EntityType.h"
#include "battle/Common/MaterialColor.h"
#include "battle/Common/MaterialFillRate.h"
#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Common/MaterialFpsStart.h"
#include "battle/Common/MaterialFrame.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTile.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Common/XChild.h"
#include "battle/Common/XParent.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/DisableBuffTag.h"
#include "battle/Creature/DisableBulletHitTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/DropItem/DropItemBornTag.h"
#include "battle/DropItem/DropItemFlyTag.h"
#include "battle/DropItem/DropItemIdleTag.h"
#include "battle/DropItem/DropItemProperties.h"
#include "battle/Effect/EffectDelayDestroy.h"
#include "battle/Effect/EffectDestroyWithEntity.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Global/ClearMonsterTag.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Hybrid/HybridLinkDamageNumberTag.h"
#include "battle/Hybrid/HybridLinkMapTag.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/Monster/MonsterDelayDestroy.h"
#include "battle/Monster/MonsterDestroyBySpawnPointId.h"
#include "battle/Monster/MonsterDestroyTag.h"
#include "battle/Monster/MonsterDisableShadow.h"
#include "battle/Monster/MonsterDropInfo.h"
#include "battle/Monster/MonsterInitTag.h"
#include "battle/Monster/MonsterIsSummonTargetTag.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Monster/MonsterTarget.h"
#include "battle/Monster/ProgressBarComponent.h"
#include "battle/Monster/ServantAlpha.h"
#include "battle/Monster/ShadowParentComponent.h"
#include "battle/Player/DpsCalcBuffer.h"
#include "battle/Player/PickupBuffer.h"
#include "battle/Player/PickupMagnetTag.h"
#include "battle/Player/PickupSkillTag.h"
#include "battle/Player/PlayerInitTag.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/Player/PlayerWeaponProperties.h"
#include "battle/Skill/SkillLayerAddBuffer.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/ecs/World.h"
#include "platform/engine/Float4x4.h"
#include "platform/engine/NumericCast.h"
#include "platform/physics/BodyComponents.h"

namespace battle {

namespace {

// Puts a default component on the entity but leaves it switched off. Code that later sets or
// enables it relies on it being there already, so the add has to be recorded before the disable.
template <class T>
void AddDisabled(platform::ecs::CommandBuffer& buffer, platform::ecs::Entity e) {
    buffer.AddComponent(e, T{});
    buffer.SetComponentEnabled<T>(e, false);
}

template <class T>
void AddDisabledBuffer(platform::ecs::CommandBuffer& buffer, platform::ecs::Entity e) {
    buffer.AddBuffer<T>(e);
    buffer.SetBufferEnabled<T>(e, false);
}

}  // namespace

// Checks that the master has a transform and that the buff has a row before recording anything, so
// a failed call logs, returns Null and leaves no half-built buff. On success the buff is a
// separate entity, tied both ways: it holds its master, and the master's BuffEntities list holds
// it.
FactoryHelper::Entity FactoryHelper::CreateBuff(Entity master, const CreateBuffData& data, GlobalAspect& global,
                                                const CacheAspect& cache, const RuleLookups& l,
                                                CommandBuffer& buffer) {
    const platform::ecs::EntityTransform* transform = l.Transforms.TryGet(master);
    if (!transform) {
        app::Dbg::LogError("CreateBuff Error, No Parent");
        return Entity::Null();
    }
    BuffConfig row;
    if (!cache.GetBuffConfig(data.BuffId, row)) {
        app::Dbg::LogError("CreateBuff Error, No BuffId:{0}", data.BuffId);
        return Entity::Null();
    }

    // A uid is drawn only when the row has an effect, and 0 otherwise. The same number goes into
    // the effect request and into BuffProperties, which is the link by which the buff's effect can
    // be found again.
    uint32_t loopUid = 0;
    if (row.EffectId > 0) {
        loopUid = global.GetUid();
        EffectCreateBuffer effect;
        effect.Uid = loopUid;
        effect.ResourceId = row.EffectId;
        effect.Caster = data.Attacker;
        effect.Rotation = {0, 0, 0, 0};  // the all-zero rotation draws as none
        const float s = transform->Scale;
        // Above scale 1 the effect grows by only a third of the excess, so large creatures are not
        // covered by it: a master at 2.5 gets 1 + 1.5 / 3 = 1.5, while one at 0.7 keeps 0.7.
        effect.Scale = s > 1 ? 1 + (s - 1) / 3 : s;
        effect.Parent = master;
        effect.ParentLocalZ = -0.1f;
        buffer.AppendToBuffer(global.Entity, effect);
    }

    // A ContTime of 0 means that the row's duration applies. The result then passes three steps in
    // turn: the attacker's CalcContTime, the master's DebuffTime buffs and the attacker's
    // AttackerBuffTime buffs, the last two filtered by this buff's type.
    float duration = data.ContTime != 0 ? data.ContTime : row.Duration;
    duration = BuffHelper::CalcContTime(duration, data.Attacker, l);
    const int32_t type = static_cast<int32_t>(row.BuffType);
    duration = BuffHelper::CalcFactor(
        duration, BuffHelper::GetBuffAddFactor(master, app::BuffType::DebuffTime, type, 0, 0, false, l));
    duration = BuffHelper::CalcFactor(
        duration, BuffHelper::GetBuffAddFactor(data.Attacker, app::BuffType::AttackerBuffTime, type, 0, 0, false, l));

    const Entity buff = buffer.Instantiate(global.Empty());
    buffer.AddComponent(buff, MasterCreature{master});
    buffer.AppendToBuffer(master, BuffEntities{buff});
    buffer.SetBufferEnabled<BuffEntities>(master, true);
    buffer.AddComponent(buff, BuffTag{data.BuffId, row.BuffType, data.From, data.FromId, row.NeedMoveStatus,
                                      row.InfluenceSummon, row.InfluenceSummonId});
    buffer.AddComponent(buff, BuffProperties{data.BuffId, row.Group, data.Attacker, master, 1, loopUid});
    // The timer runs 0.1 longer than the computed duration, so 3 seconds are stored as 3.1. A
    // duration of 0 or below leaves the timer component present but disabled, and the buff then
    // carries no running time limit.
    if (duration > 0) {
        buffer.AddComponent(buff, BuffTimeProperty{global.Time(), duration + 0.1f});
    } else {
        AddDisabled<BuffTimeProperty>(buffer, buff);
    }
    buffer.AddComponent(buff, BuffFreeze{});
    AddDisabled<BuffDotDamage>(buffer, buff);
    AddDisabled<BuffIntervalAddBuff>(buffer, buff);
    AddDisabled<BuffTransfusion>(buffer, buff);
    AddDisabled<BuffGenerateCollisionDamage>(buffer, buff);
    AddDisabled<BuffAppendRandomIds>(buffer, buff);
    AddDisabled<BuffAttachElement>(buffer, buff);
    AddDisabled<BuffCommonData>(buffer, buff);
    buffer.AddBuffer<BuffUpdateBuffer>(buff);
    // The new buff starts with an Add entry waiting in its own update buffer. Enabling the buffer
    // goes with it, so code that looks only at enabled buffers sees the entry.
    buffer.AppendToBuffer(buff, BuffUpdateBuffer{EBuffUpdate::Add});
    buffer.SetBufferEnabled<BuffUpdateBuffer>(buff, true);
    return buff;
}

// Mixes the frame time in microseconds with the config id: 0.016 seconds and id 1205 give about
// 17205. Skills with different ids made in the same frame therefore get different indexes, while
// the same id with the same frame time gets the same one.
uint32_t FactoryHelper::SkillSeedIndex(float deltaTime, int32_t configId) {
    return platform::engine::SaturatingCast<uint32_t>(deltaTime * 1000000.0f + static_cast<float>(configId));
}

// Needs an owner with a transform and an existing skill row; otherwise it logs and returns Null
// with nothing recorded. The skill is its own entity, listed in the owner's SkillEntities, and
// starts at layer 1 with recursion data, attack value and previous target copied from the request.
// The entity returned is the skill asked for; companions made along the way are reachable through
// the owner's list.
FactoryHelper::Entity FactoryHelper::CreateSkill(Entity owner, int32_t skillId, const CreateSkillBuffer& request,
                                                 bool isBindSkill, float time, float deltaTime,
                                                 GlobalAspect& global, const CacheAspect& cache,
                                                 const RuleLookups& l, CommandBuffer& buffer) {
    if (!l.Transforms.HasComponent(owner)) {
        app::Dbg::LogError("add skill error no parent");
        return Entity::Null();
    }
    SkillConfig row;
    if (!cache.GetSkillConfig(skillId, row)) {
        app::Dbg::LogError("Skill.tab 找不到SkillId:{0}", skillId);
        return Entity::Null();
    }

    const Entity skill = buffer.Instantiate(global.Empty());
    buffer.AddComponent(skill, MasterCreature{owner});
    buffer.AppendToBuffer(owner, SkillEntities{skill});
    buffer.SetBufferEnabled<SkillEntities>(owner, true);
    buffer.AddComponent(skill, SkillTag{row.Id});
    SkillProperties props;
    props.Id = row.Id;
    props.CreateTime = time;
    props.CurrLayer = 1;
    props.RecursionCount = request.Recursion;
    props.MaxRecursion = request.MaxRecursion;
    props.RootSkillId = request.RootSkillId;
    props.AtkValue = request.AtkValue;
    props.StartInfo = {isBindSkill, request.CastDelay, request.StartEntity, request.StartPos};
    props.PrevTarget = request.PrevTarget;
    buffer.AddComponent(skill, props);
    buffer.AddComponent(skill, app::RandomSeed::FromIndex(SkillSeedIndex(deltaTime, row.Id)));
    // The working buffers start empty and switched off, so a new skill has no targets, actions or
    // endings pending until something fills and enables them.
    AddDisabledBuffer<SkillTargetTags>(buffer, skill);
    AddDisabledBuffer<SkillLayerAddBuffer>(buffer, skill);
    AddDisabledBuffer<SkillActionBuffer>(buffer, skill);
    AddDisabledBuffer<SkillTargetBuffer>(buffer, skill);
    AddDisabledBuffer<SkillEndBuffer>(buffer, skill);
    buffer.AddBuffer<SkillTriggerData>(skill);

    // Only a skill started on its own, without a root skill, brings its binding group along. If
    // 101, 102 and 103 share group 7, creating 101 also creates 102 and 103. Passing true for
    // isBindSkill is what stops those two from creating 101 again without end. Group 0 means no
    // companions.
    if (!isBindSkill && request.RootSkillId == 0 && row.BindingGroup > 0) {
        // Companions are built from the same request; they never bind further.
        for (const SkillConfig& mate : cache.CacheProperties->SkillConfig->SkillConfig)
            if (mate.BindingGroup == row.BindingGroup && mate.Id != row.Id)
                CreateSkill(owner, mate.Id, request, true, time, deltaTime, global, cache, l, buffer);
    }
    return skill;
}

// Collects what the later steps need from the resource row. An unknown resource yields the empty
// template with the remaining fields at their defaults, so the caller still gets something it can
// instantiate. Rows marked UseHybrid also get the empty template, because their picture comes from
// a linked view.
PrefabCreateInfo FactoryHelper::GetPrefabInfo(const GlobalAspect& global, int32_t resourceId) {
    PrefabCreateInfo info;
    ResourceBuffer row;
    if (!global.GetResourceInfo(resourceId, row)) {
        info.Prefab = global.Empty();
        return info;
    }
    info.Prefab = row.UseHybrid ? global.Empty() : row.Prefab;
    info.PrefabScale = row.Scale;
    info.UseHybrid = row.UseHybrid;
    info.ZOffset = row.ZOffset;
    info.PrefabLoop = row.Loop;
    info.ResourceId = row.ResourceId;
    info.Alpha = row.Alpha;
    return info;
}

// The common start of the entities built from a template here. The XChild buffer is added switched
// off so that BindParent can later append to this entity as a parent and simply enable the buffer.
FactoryHelper::Entity FactoryHelper::InstantiateEntity(Entity prefab, CommandRecorder ecb, EEntityType type,
                                                       float zOffset) {
    const Entity e = ecb.Instantiate(prefab);
    ecb.AddDisabledBuffer<XChild>(e);
    ecb.AddComponent(e, EntityType{type, zOffset});
    return e;
}

// Chooses between the two ways of drawing. A directly drawn resource is instantiated from its own
// template and needs no link. Otherwise an empty entity carries a HybridLinkTag with the resource,
// scale, flip, alpha and caster for the view, unless the caller asked to ignore it or the resource
// id is 0.
FactoryHelper::Entity FactoryHelper::CreateResourceEntity(const GlobalAspect& global, const PrefabCreateInfo& info,
                                                          Entity caster, CommandRecorder ecb, EEntityType type,
                                                          float defaultScale, HybridType hybridType,
                                                          int32_t typeParamId, bool ignoreHybrid, bool flipToLeft) {
    const bool direct = IsDrawnDirectly(global, info);
    const Entity e = InstantiateEntity(direct ? info.Prefab : global.Empty(), ecb, type, info.ZOffset);
    if (direct || ignoreHybrid || info.ResourceId == 0) return e;
    ecb.AddComponent(e, HybridLinkTag{info.ResourceId, hybridType, typeParamId, defaultScale, flipToLeft, info.Alpha,
                                      false, caster});
    return e;
}

// Records both directions of the link, the child's XParent and the parent's XChild entry, and they
// must stay in step. The parent needs an XChild buffer already, and that buffer is enabled here
// because InstantiateEntity leaves it off.
void FactoryHelper::BindParent(Entity entity, Entity parent, const XLocal& localTransform, CommandRecorder ecb) {
    ecb.AddComponent(entity, XParent{parent});
    ecb.AddComponent(entity, localTransform);
    ecb.AppendToBuffer(parent, XChild{entity});
    ecb.SetBufferEnabled<XChild>(parent, true);
}

// The vfx alpha dims only what can be traced back to a player character, directly or through its
// summons. With source alpha 0.5 and vfx alpha 0.6 such an entity gets 0.3, while one that belongs
// to a monster keeps 0.5.
float FactoryHelper::GetEntityAlpha(float vfxAlpha, Entity caster, float sourceAlpha, World& world) {
    // Anything outside the open range 0 to 1 counts as opaque, 0 included. The negated test also
    // catches NaN, which would fail a plain comparison and slip through.
    if (!(sourceAlpha > 0 && sourceAlpha < 1)) sourceAlpha = 1;
    const Entity root = FindSummonRoot(caster, world);
    const auto* creature = world.TryGetComponent<CreatureProperties>(root);
    if (!creature) return sourceAlpha;
    return creature->Type == app::ECreatureType::Character ? sourceAlpha * vfxAlpha : sourceAlpha;
}

// Climbs SummonParent links for as long as the parent still has CreatureProperties. An entity that
// is no creature comes back unchanged, and when a summoner is gone the climb ends at the last
// creature found below it.
FactoryHelper::Entity FactoryHelper::FindSummonRoot(Entity entity, World& world) {
    Entity current = entity;
    // A summon chain is finite in a sound world; the bound keeps a corrupted cycle from hanging.
    for (int32_t guard = 0; guard < 1024; ++guard) {
        const auto* creature = world.TryGetComponent<CreatureProperties>(current);
        if (!creature || !world.HasComponent<CreatureProperties>(creature->SummonParent)) break;
        current = creature->SummonParent;
    }
    return current;
}

// Queues the effects attached directly to the entity for destruction; it neither destroys them
// itself nor edits the child list. Children that are not effects, such as a shadow, are skipped,
// and deeper levels are not visited.
void FactoryHelper::RemoveAllEffect(Entity entity, Entity globalEntity, platform::ecs::BufferLookup<XChild>& children,
                                    platform::ecs::ComponentLookup<EffectProperties>& effects,
                                    platform::ecs::CommandBuffer::ParallelWriter ecb, int32_t sortKey) {
    const auto list = children.TryGet(entity);
    if (!list.IsCreated()) return;
    for (int32_t i = list.Length() - 1; i >= 0; --i) {
        const Entity child = list[i].Value;
        if (effects.HasComponent(child)) ecb.AppendToBuffer(sortKey, globalEntity, EntityDestroyBuffer{child});
    }
}

uint32_t FactoryHelper::GetRandomUid(app::RandomSeed& random) {
    const uint64_t s = random.Step();
    // The widened product scales a 32-bit step by 0xFFFFFFFF / 2^32, so the result stops at
    // 0xFFFFFFFE: 0x80000000 becomes 0x7FFFFFFF. The multiplication must stay in 64 bits, or the
    // upper half that is kept here would be lost.
    return static_cast<uint32_t>((s * 0xFFFFFFFFull) >> 32);
}

// Carries out one effect request, such as the one CreateBuff queues. A missing resource is logged
// and nothing is created. Position, lifetime and the optional animations are decided independently
// of each other, so one effect may, for example, both follow and scale.
void FactoryHelper::CreateEffects(const GlobalAspect& global, const EffectCreateBuffer& request, CommandRecorder ecb,
                                  const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& transforms) {
    using platform::engine::float2;
    using platform::engine::float3;
    ResourceBuffer row;
    if (!global.GetResourceInfo(request.ResourceId, row)) {
        app::Dbg::LogError("CreateEffects Error 资源ID不存在, resId:{0}", request.ResourceId);
        return;
    }
    // The request's scale multiplies the row's only when it is positive: 2 in the row and 1.5 in
    // the request give 3. Zero or a negative value means the row's scale alone.
    const float scale = request.Scale > 0 ? row.Scale * request.Scale : row.Scale;
    const PrefabCreateInfo info = GetPrefabInfo(global, request.ResourceId);
    const EEntityType type = request.UnderCreature ? EEntityType::UnderCreature : EEntityType::Effect;
    const Entity e = CreateResourceEntity(global, info, request.Caster, ecb, type, scale, HybridType::Effect, 0, false,
                                          request.FlipToLeft);

    platform::engine::quaternion rotation = request.Rotation;
    // Directly drawn effects have no link tag to carry alpha and flip, so both are handled here:
    // the alpha is queued on the global entity and the flip becomes a matrix. RotateToLeft
    // replaces the requested rotation and is not added to it.
    if (IsDrawnDirectly(global, info)) {
        ecb.AppendToBuffer(global.Entity, SetEntityAlphaBuffer{e, request.Caster, row.Alpha});
        if (request.RotateToLeft) rotation = HalfTurn;
        if (request.FlipToLeft) {
            // The baked template mirrored horizontally.
            platform::engine::float4x4 m = platform::engine::float4x4::TRS({0, 0, 0}, row.PrefabRotation, 1);
            // TRS is given scale 1 and the template's scale is multiplied in column by column,
            // since it may differ per axis. The minus sign on the x column alone does the
            // mirroring.
            m.c0 = m.c0 * -row.PrefabScale.x;
            m.c1 = m.c1 * row.PrefabScale.y;
            m.c2 = m.c2 * row.PrefabScale.z;
            m.c3 = {0, 0, 0, 1};
            ecb.AddComponent(e, platform::ecs::PostMatrix{m});
        }
    }

    ecb.AddComponent(e, EffectProperties{request.Uid, row.ResourceId, row.MaxFrame > 0,
                                         EffectMaterial{0, row.MaxFrame, row.FrameRate, row.Loop, true, 0}});
    float2 offset, tiling;
    CreatureHelper::GetMaterialOffsetTiling(request.FlipToLeft, offset, tiling);
    ecb.AddComponent(e, MaterialOffset{offset});
    ecb.AddComponent(e, MaterialTiling{tiling});
    ecb.AddComponent(e, MaterialFrame{0});
    ecb.AddComponent(e, MaterialFpsFactor{1});
    // Added switched off first, then set by case. A positive delay in the request wins. Without
    // one, an effect that has no frames and does not loop gets the default lifetime, as it has no
    // animation end to stop at. Framed or looping effects keep the component disabled.
    ecb.AddDisabled(e, EffectDelayDestroy{});
    if (request.DelayDestroy > 0) {
        ecb.SetComponent(e, EffectDelayDestroy{request.DelayDestroy, 0});
        ecb.SetComponentEnabled<EffectDelayDestroy>(e, true);
    } else if (row.MaxFrame <= 0 && !row.Loop) {
        ecb.SetComponent(e, EffectDelayDestroy{DefaultEffectLifetime, 0});
        ecb.SetComponentEnabled<EffectDelayDestroy>(e, true);
    }
    ecb.AddComponent(e, EffectDestroyWithEntity{request.DestroyWithEntity});
    // The component is there in both cases, but it is enabled only when there is an entity to be
    // tied to; a Null reference would otherwise look like an owner to watch.
    ecb.SetComponentEnabled<EffectDestroyWithEntity>(e, !request.DestroyWithEntity.IsNull());

    // With a parent, Pos is an offset from it and its z is replaced by ParentLocalZ, and no
    // EntityTransform is recorded here. If the parent has no transform, for example because it is
    // gone, the effect stands free and Pos is used as a whole position.
    if (transforms.HasComponent(request.Parent)) {
        BindParent(e, request.Parent, XLocal{{request.Pos.x, request.Pos.y, request.ParentLocalZ}, rotation, scale}, ecb);
    } else {
        ecb.AddComponent(e, platform::ecs::EntityTransform{request.Pos, rotation, scale});
    }

    if (request.ScaleAni.Enable)
        ecb.AddComponent(e, AnimationScaleComponent{scale, request.ScaleAni.ScaleMultiple, request.ScaleAni.UseTime, 0});
    if (request.FollowData.Enable)
        ecb.AddComponent(e, AnimationFollowComponent{request.FollowData.FollowEntity, request.FollowData.FollowSpeed});
    if (request.MoveData.Enable)
        ecb.AddComponent(e, AnimationMoveComponent{request.MoveData.Speed, request.MoveData.Forward,
                                                   request.MoveData.TotalTime, 0});
    if (request.RotateData.Enable) {
        const AnimationRotateData& r = request.RotateData;
        ecb.AddComponent(e, AnimationRotateComponent{r.Speed, r.CenterPos, r.Radius, r.UseAtkRange, r.SourceScale,
                                                     r.MasterCreature, request.UnderCreature ? 0.2f : 0.0f});
    }
    if (request.StretchData.Enable) {
        const AnimationStretchData& s = request.StretchData;
        ecb.AddComponent(e, AnimationStretchComponent{s.TargetEntity, s.TargetPos, s.StartPos, s.AniTime, s.ContTime,
                                                      s.Width, 0, 0});
    }
}

// The caller receives the map without a transform from here. When sprites are not batched the
// entity is empty, and the tag tells the view which map and mission to show.
FactoryHelper::Entity FactoryHelper::CreateMapEntity(const GlobalAspect& global, const MapResource& mapRes,
                                                     CommandRecorder ecb) {
    const Entity e = ecb.Instantiate(global.NotBatcher() ? global.Empty() : mapRes.Prefab);
    if (global.NotBatcher()) ecb.AddComponent(e, HybridLinkMapTag{mapRes.Id, mapRes.MissionId});
    return e;
}

namespace {

using platform::physics::MotionType;

struct CollisionSetup {
    platform::physics::ColliderRef Collider;  // null: none
    // False leaves the collider in place but records no physics body, as for Dynamic_None.
    bool HasBody = true;
    MotionType Motion = MotionType::Dynamic;
    float Range = FactoryHelper::ContactRangeDefault;
};

// Translates the row's collision class into collider, body and contact range; the range ends up in
// the monster's CollisionDamage. Custom has a static body but no collider of its own, so no
// BodyCollider is recorded for it. Classes without a case get the dynamic sphere with the default
// range.
CollisionSetup MonsterCollision(app::ECollisionType type, const CacheProperties& c) {
    switch (type) {
        case app::ECollisionType::Dynamic_None:
            return {c.Sphere_Creature, false, MotionType::Dynamic, FactoryHelper::ContactRangeNoBody};
        case app::ECollisionType::Static_All:
            return {c.Static_Creature, true, MotionType::Static, FactoryHelper::ContactRangeLarge};
        case app::ECollisionType::Static_Character:
            return {c.Static_Character, true, MotionType::Static, FactoryHelper::ContactRangeLarge};
        case app::ECollisionType::Dynamic_Character:
            return {c.Sphere_Character, true, MotionType::Dynamic, FactoryHelper::ContactRangeLarge};
        case app::ECollisionType::Custom:
            return {nullptr, true, MotionType::Static, FactoryHelper::ContactRangeLarge};
        default: return {c.Sphere_Creature, true, MotionType::Dynamic, FactoryHelper::ContactRangeDefault};
    }
}

// Copies the six parameters for whichever mode is set, then fills only the fields that the mode
// needs and leaves the others at their defaults. A new mode that needs the birth angle or
// positions must get a case here, or it will start without them.
MonsterMove BuildMonsterMove(const MonsterMoveConfig& m, float bornAngle, float formationMinDist,
                             platform::engine::float3 bornPos, platform::engine::float3 centerPos, bool moveLeft) {
    using app::EMonsterMoveMode;
    MonsterMove move;
    move.Mode = m.MoveMode;
    move.Param1 = m.MoveParam1;
    move.Param2 = m.MoveParam2;
    move.Param3 = m.MoveParam3;
    move.Param4 = m.MoveParam4;
    move.Param5 = m.MoveParam5;
    move.Param6 = m.MoveParam6;
    switch (m.MoveMode) {
        case EMonsterMoveMode::Round:
        case EMonsterMoveMode::Follow:
        case EMonsterMoveMode::FollowMasterNearEnemy: move.AroundAngle = bornAngle; break;
        case EMonsterMoveMode::ToFormationCenter:
            move.FormationMinDist = formationMinDist;
            move.BornPos = bornPos;
            move.CenterPos = centerPos;
            // Monsters that move to the formation's centre begin on the inward leg.
            move.ToCenter = true;
            break;
        case EMonsterMoveMode::PatrolRandomPoint:
        case EMonsterMoveMode::PatrolEnemyDirection:
            move.BornPos = bornPos;
            move.CenterPos = centerPos;
            break;
        case EMonsterMoveMode::PatrolLR:
            move.BornPos = bornPos;
            move.CenterPos = centerPos;
            move.MoveLeft = moveLeft;
            break;
        case EMonsterMoveMode::MoveLR: move.BornPos = bornPos; break;
        default: break;
    }
    return move;
}

template <class T>
void SetEnabledTag(platform::ecs::CommandBuffer& ecb, platform::ecs::Entity e, bool enabled) {
    ecb.SetComponentEnabled<T>(e, enabled);
}

}  // namespace

// Resolves the monster row first, so an unknown id logs and returns Null before anything is
// recorded or any boss state changes. Values then come from three places: the row gives the
// factors, the spawn record can override mass, movement and type, and the source props supply the
// base stats. Most of the work is recorded in the command buffer, but the boss information is
// written straight into the global data.
FactoryHelper::Entity FactoryHelper::CreateMonster(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                                                   const SpawnMonsterProperties& spawn, Entity parent,
                                                   const app::FightProps& source, ETeamId team, float3 bornPos,
                                                   float3 centerPos, CommandBuffer& ecb, app::ESide rotSide,
                                                   float autoDestroyDelay, float bornAngle, float formationMinDist,
                                                   float addScaleFactor, app::ECreatureType type, float hpPercent) {
    MonsterConfig row;
    if (!cache.GetMonsterConfig(monsterId, row)) {
        app::Dbg::LogError("SpawnMonster Error, 找不到配置, monsterId:{0}", monsterId);
        return Entity::Null();
    }
    const PrefabCreateInfo info = GetPrefabInfo(global, row.ResId);
    const float scale = BuffHelper::CalcFactor(info.PrefabScale * row.Scale, addScaleFactor);
    const Entity e = CreateResourceEntity(global, info, parent, ecb, EEntityType::Creature, scale,
                                          row.IsServant ? HybridType::Servant : HybridType::Monster, row.Id, false,
                                          false);
    if (IsDrawnDirectly(global, info)) ecb.AppendToBuffer(global.Entity, SetEntityAlphaBuffer{e, parent, info.Alpha});
    if (row.IsServant) ecb.AddComponent(e, ServantAlpha{info.Alpha});

    // The spawn record's mass replaces the row's only when positive. It reaches the physics body
    // of dynamic monsters, while static ones get a constant, and it is also handed to
    // InitAsCreature.
    const float mass = spawn.Mass > 0 ? static_cast<float>(spawn.Mass) : row.Mass;
    const CollisionSetup physics = MonsterCollision(row.CollisionType, *cache.CacheProperties);
    if (physics.Collider) ecb.AddComponent(e, platform::physics::BodyCollider{physics.Collider});
    if (physics.HasBody) {
        if (physics.Motion == MotionType::Static) PhysicsHelper::CreatePhysicsBody(e, MotionType::Static, ecb, 10, 10);
        else PhysicsHelper::CreatePhysicsBody(e, MotionType::Dynamic, ecb, mass, 10);
    }

    // The copied props keep the unscaled stats apart from RepelCd; the scaled ones travel as
    // separate arguments. Source Hp 1000 with HpFactor 1.5 gives a maxHp of 1500 while props.Hp
    // stays 1000.
    app::FightProps props = source;
    props.RepelCd = row.HitCd;
    const int32_t maxHp = platform::engine::SaturatingCast<int32_t>(source.Hp * row.HpFactor);
    const float atk = source.Atk * row.AtkFactor;
    // An explicit type wins, and None falls back to the type in the spawn record.
    const app::ECreatureType creatureType = type != app::ECreatureType::None ? type : spawn.MonsterType;
    const uint32_t seed = global.CreateRandomSeed();
    // The 0 after the crit damage is the move speed, where CreateCharacter passes the speed from
    // its row. The parent becomes the summon parent, which is the link FindSummonRoot climbs.
    CreatureHelper::InitAsCreature(creatureType, row.BelongElementId, seed, team, props, maxHp, ecb, e, atk,
                                   source.Crit, source.CritDamage, 0, scale, hpPercent, parent, row.Id,
                                   platform::engine::SaturatingCast<int32_t>(mass), row.CollisionType);

    MonsterProperties monster;
    monster.Id = row.Id;
    monster.Side = rotSide;
    monster.SpawnPointId = spawn.Id;
    monster.BornPos = bornPos;
    monster.CenterPos = centerPos;
    monster.DynamicExpDropProb = spawn.ExpDropProb;
    monster.DynamicExpFactor = spawn.ExpFactor;
    monster.DynamicGoldDropProb = spawn.GoldDropProb;
    monster.DynamicGoldFactor = spawn.GoldFactor;
    ecb.AddComponent(e, monster);

    // The spawn record's movement replaces the row's as a whole, without mixing single parameters.
    // If neither names a mode, the monster gets no MonsterMove at all.
    const MonsterMoveConfig& moveConfig =
        spawn.MoveConfig.MoveMode != app::EMonsterMoveMode::None ? spawn.MoveConfig : row.Move;
    if (moveConfig.MoveMode != app::EMonsterMoveMode::None) {
        if (moveConfig.MoveMode == app::EMonsterMoveMode::ToFormationCenter && formationMinDist <= 0)
            app::Dbg::LogError(
                "怪物不是从Formation方式刷出的，但使用了Formation的专用移动方式ToFormationCenter, monsterId:{0}  "
                "spawnId:{1}",
                row.Id, spawn.Id);
        // For PatrolLR the fifth parameter is the lifetime and overrides the caller's delay, even
        // when it is 0; in that case the row's DelayDestroySec applies below.
        if (moveConfig.MoveMode == app::EMonsterMoveMode::PatrolLR) autoDestroyDelay = moveConfig.MoveParam5;
        ecb.AddComponent(e, BuildMonsterMove(moveConfig, bornAngle, formationMinDist, bornPos, centerPos,
                                             spawn.MoveLeft));
    }

    // Goes by the spawn record's type, not by the type argument. The count and the boss
    // information change at once, ahead of the recorded entity, so a second boss built right after
    // this one already sees the raised count.
    if (spawn.MonsterType == app::ECreatureType::Boss) {
        global.SetCurrBossCount(global.CurrBossCount() + 1);
        *global.GlobalBossInfo = GlobalBossInfo{monsterId, 1};
        ecb.AddComponent(global.Entity, ClearMonsterTag{false});
    }

    // The first positive value wins: the caller's delay or the PatrolLR lifetime, then the row's.
    // With 8 and 20 the monster gets 8; with 0 and 20 it gets 20; with neither, the timer stays
    // disabled.
    const float delay = autoDestroyDelay > 0 ? autoDestroyDelay : row.DelayDestroySec;
    ecb.AddComponent(e, MonsterDelayDestroy{});
    ecb.SetComponentEnabled<MonsterDelayDestroy>(e, false);
    if (delay > 0) {
        ecb.SetComponent(e, MonsterDelayDestroy{delay, 0});
        ecb.SetComponentEnabled<MonsterDelayDestroy>(e, true);
    }

    // Only the enabled state is set from the row's ban flags. This method does not add these tags
    // itself, so they have to be on the entity by the time the commands play back.
    SetEnabledTag<DisableAutoTargetTag>(ecb, e, row.BanAutoTarget);
    SetEnabledTag<MonsterDisableShadow>(ecb, e, row.BanShadow);
    SetEnabledTag<DisableBulletHitTag>(ecb, e, row.BanBulletHit);
    SetEnabledTag<DisableHurtTag>(ecb, e, row.BanHurt);
    SetEnabledTag<DisableBuffTag>(ecb, e, row.BanBuff);

    CommandRecorder rec(ecb);
    rec.AddDisabled<MonsterDestroyTag>(e);
    rec.AddDisabled<MonsterDestroyBySpawnPointId>(e);
    rec.AddDisabled<ProgressBarComponent>(e);
    rec.AddDisabled<MonsterIsSummonTargetTag>(e);
    // Contact damage is fully configured but starts switched off, so touching a newly created
    // monster does not hurt until the component is enabled.
    rec.AddDisabled(e, CollisionDamage{row.DamageCalc, row.DamageFactor, row.CollisionDamageInterval, physics.Range,
                                       row.CollisionHitSound});

    ecb.AddComponent(e, platform::ecs::EntityTransform{bornPos, app::MathHelper::GetRotationFromSide(rotSide), scale});
    // A member of the Monster team that is created during a monster pause starts with its
    // animation stopped, like those already on the field. Other teams play at normal speed.
    const bool frozen = team == ETeamId::Monster && global.InMonsterPause();
    ecb.AddComponent(e, MaterialFpsFactor{frozen ? 0.0f : 1.0f});
    ecb.AddComponent(e, MaterialFrame{0});
    // Draws from the shared generator so that monsters created together need not animate in step.
    // Adding or removing a draw here shifts the results of later users of that generator.
    ecb.AddComponent(e, MaterialFpsStart{static_cast<float>(global.Random->NextIndex(10))});
    ecb.AddComponent(e, MonsterTarget{});
    ecb.AddBuffer<MonsterDropInfo>(e);
    ecb.AddComponent(e, MonsterInitTag{});
    return e;
}

// The hero's look is not built here: the entity starts from the empty template and gets collider,
// body, stats and pickup state. An unknown character id logs and returns Null.
FactoryHelper::Entity FactoryHelper::CreateCharacter(GlobalAspect& global, const CacheAspect& cache,
                                                     int32_t characterId, CommandBuffer& ecb, bool isLocalPlayer) {
    PlayerConfig row;
    if (!cache.GetPlayerConfig(characterId, row)) {
        app::Dbg::LogError("找不到CharacterId:{0}", characterId);
        return Entity::Null();
    }
    const Entity e = InstantiateEntity(global.Empty(), ecb, EEntityType::Creature, 0);
    ecb.AddComponent(e, platform::physics::BodyCollider{cache.CacheProperties->PlayerCollider});
    PhysicsHelper::CreatePhysicsBody(e, MotionType::Dynamic, ecb, 50, 100);

    app::FightProps props = global.PlayerProps();
    props.RepelCd = 0;
    const uint32_t seed = global.CreateRandomSeed();
    // The hero starts with full hit points, as maxHp comes straight from the props and the share
    // is 1. It has no summon parent, so chains of summons end at it.
    CreatureHelper::InitAsCreature(app::ECreatureType::Character, app::EElement::None, seed, ETeamId::Player, props,
                                   platform::engine::SaturatingCast<int32_t>(props.Hp), ecb, e, props.Atk, props.Crit,
                                   props.CritDamage, row.MoveSpeed, row.Scale, 1, Entity::Null(), 0, 0,
                                   app::ECollisionType::Player);

    ecb.AddComponent(e, platform::ecs::EntityTransform{global.MissionParams().PlayerBornPos,
                                                       platform::engine::quaternion::identity(), row.Scale});
    ecb.AddComponent(e, PlayerProperties{characterId, 0, 0, 0, row.AimAngle});
    ecb.AddBuffer<PlayerMapItemInfo>(e);
    // Unlike the pickup buffers below, this one starts enabled; CreateDropItem appends to it
    // without enabling it.
    ecb.SetBufferEnabled<PlayerMapItemInfo>(e, true);
    CommandRecorder rec(ecb);
    rec.AddDisabledBuffer<PickupBuffer>(e);
    rec.AddDisabled<PickupMagnetTag>(e);
    rec.AddDisabled<PickupSkillTag>(e);
    rec.AddDisabledBuffer<DpsCalcBuffer>(e);
    ecb.AddComponent(e, PlayerWeaponProperties{});
    ecb.AddComponent(e, PlayerInitTag{characterId, isLocalPlayer});
    return e;
}

void FactoryHelper::CreateDropItem(GlobalAspect& global, const CacheAspect& cache, const DropItemCreateBuffer& request,
                                   CommandRecorder ecb, Entity localPlayer,
                                   const platform::ecs::ComponentLookup<PlayerProperties>& players) {
    DropItemConfig row;
    if (!cache.GetDropItemConfig(request.DropItemId, row)) {
        app::Dbg::LogError("CreateDropItem Error, 找不到配置, DropItem:{0}", request.DropItemId);
        return;
    }
    const PrefabCreateInfo info = GetPrefabInfo(global, row.ResourceId);
    const float scale = info.PrefabScale * row.Scale;
    const Entity e = CreateResourceEntity(global, info, Entity::Null(), ecb, EEntityType::DropItem, scale,
                                          HybridType::Effect, 0, false, false);
    ecb.AddComponent(e, app::RandomSeed{global.CreateRandomSeed(), 0});
    ecb.AddComponent(e, DropItemProperties{row.Id, request.FromCreatureType, request.DynamicParam1,
                                           request.DynamicParam2, request.DynamicParam3, request.DynamicParam4});
    // A drop begins in the born state. Idle and fly are present but off, which lets the item
    // change state by switching tags.
    ecb.AddComponent(e, DropItemBornTag{});
    ecb.AddDisabled(e, DropItemIdleTag{row.Id, global.Time()});
    ecb.AddDisabled<DropItemFlyTag>(e);

    float3 pos = request.Pos;
    const float r = request.RandomRange;
    // Each axis moves by u * 2r - r, which lies between -r and r: with r = 2 and u = 0.75 the
    // shift is 1. The three draws go to x, y and z in that order, and a range of 0 or below takes
    // none.
    if (r > 0) {
        const float u1 = global.Random->NextFloat();
        const float u2 = global.Random->NextFloat();
        const float u3 = global.Random->NextFloat();
        pos = pos + float3{u1 * 2 * r - r, u2 * 2 * r - r, u3 * 2 * r - r};
    }
    ecb.AddComponent(e, platform::ecs::EntityTransform{pos, platform::engine::quaternion::identity(), scale});
    // Items with a map level are also noted on the local player, using the jittered position so
    // that the note matches where the item lies. Without a local player the item is still created.
    if (row.InMapLevel > 0 && players.HasComponent(localPlayer))
        ecb.AppendToBuffer(localPlayer, PlayerMapItemInfo{MapDropItemInfo{row.Id, pos, 0}});
}

int32_t FactoryHelper::DamageNumberLength(const DamageNumberCreateBuffer& request) {
    return app::MathHelper::GetNumberLength(request.Number) + (request.PrefixMark > 0 ? 1 : 0);
}

// Fills the glyphs from left to right and returns how many there are. For 305 with prefix mark 2
// the loop collects 5, 0, 3, then adds 2 + 9 = 11, and the reversal gives 11, 3, 0, 5. Twelve
// places are enough, since a 32-bit number has at most ten digits and the prefix adds one.
int32_t FactoryHelper::DamageNumberGlyphs(const DamageNumberCreateBuffer& request, int32_t (&glyphs)[12]) {
    int32_t list[12];
    int32_t n = 0;
    if (request.IsMiss) {
        // A miss ignores the number and the prefix; after the reversal the glyphs are 16, 17, 18,
        // 18.
        for (int32_t g : {18, 18, 17, 16}) list[n++] = g;
    } else {
        const int32_t digits = app::MathHelper::GetNumberLength(request.Number);
        int32_t number = request.Number;
        while ((number < -9 || number > 9) && n < digits - 1) {
            list[n++] = number % 10;
            number /= 10;
        }
        list[n++] = number;
        if (request.PrefixMark > 0) list[n++] = request.PrefixMark + 9;
    }
    // Created from the last element to the first.
    for (int32_t k = 0; k < n; ++k) glyphs[k] = list[n - 1 - k];
    return n;
}

// Makes a single glyph without parent or transform, which the caller has to add. Tile and colour
// are stored as material values on both drawing paths, and the unbatched path repeats them in the
// link tag for the view.
FactoryHelper::Entity FactoryHelper::CreateDamageNumberEntity(const GlobalAspect& global, CommandRecorder ecb,
                                                              float tile, platform::engine::float4 color) {
    const bool view = global.NotBatcher();
    const Entity e = InstantiateEntity(view ? global.Empty() : global.DamageNumber(), ecb, EEntityType::DamageNumber, 0);
    if (view) ecb.AddComponent(e, HybridLinkDamageNumberTag{tile, color});
    ecb.AddComponent(e, MaterialTile{tile});
    ecb.AddComponent(e, MaterialColor{color});
    return e;
}

// Builds an empty root with one child entity per glyph. The glyphs hold only their place in the
// row, so moving or scaling the root carries the whole number along.
void FactoryHelper::CreateDamageNumber(const GlobalAspect& global, const DamageNumberCreateBuffer& request,
                                       CommandRecorder ecb) {
    constexpr float RootScale = 1.12f;
    const Entity root = InstantiateEntity(global.Empty(), ecb, EEntityType::DamageNumber, 0);
    int32_t glyphs[12];
    const int32_t count = DamageNumberGlyphs(request, glyphs);
    const float length = static_cast<float>(DamageNumberLength(request));
    for (int32_t k = 0; k < count; ++k) {
        const Entity glyph = CreateDamageNumberEntity(global, ecb, static_cast<float>(glyphs[k]), request.Color);
        ecb.AddComponent(glyph, platform::ecs::Parent{root});
        // Neighbouring glyphs are 0.8 * 0.25 = 0.2 apart, and the row is shifted left by half its
        // length. Three digits stand at -0.3, -0.1 and 0.1.
        const float x = (-length * 0.5f * 0.8f + static_cast<float>(k) * 0.8f) * 0.25f;
        ecb.AddComponent(glyph, platform::ecs::EntityTransform{{x, 0, 0}, platform::engine::quaternion::identity(), 0.25f});
    }
    ecb.AddComponent(root, platform::ecs::EntityTransform{request.Position + float3{0, 0.5f, 0},
                                                          platform::engine::quaternion::identity(), RootScale});
    // ToScale is an amount on top of the root's scale, not a final size: 0.3 gives a target of
    // 1.42.
    ecb.AddComponent(root, DamageNumberProperties{RootScale, request.MoveTime, 0, request.MoveSpeed,
                                                  request.ToScale + RootScale, false, false, false});
}

namespace {

// Guards requests whose owner may have gone or died since they were queued. Having InDeadTag does
// not mean death, as the tag can be present but disabled; only an enabled one counts.
bool OwnerAlive(platform::ecs::Entity owner,
                const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& transforms,
                const platform::ecs::ComponentLookup<InDeadTag>& dead) {
    if (!transforms.HasComponent(owner)) return false;
    return !(dead.HasComponent(owner) && dead.IsEnabled(owner));
}

}  // namespace

// A request for a dead or vanished owner is dropped without a log line. The bar is not bound as a
// child: it gets its own transform 0.6 above the start position, and the owner merely remembers
// it.
void FactoryHelper::CreateProgressBar(Entity barTemplate, const ProgressBarCreateBuffer& request, CommandRecorder ecb,
                                      const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& transforms,
                                      const platform::ecs::ComponentLookup<InDeadTag>& dead) {
    if (!OwnerAlive(request.Parent, transforms, dead)) return;
    const Entity bar = InstantiateEntity(barTemplate, ecb, EEntityType::ProgressBar, 0);
    ecb.AddComponent(bar, platform::ecs::EntityTransform{request.StartPos + float3{0, 0.6f, 0},
                                                         platform::engine::quaternion::identity(), 1});
    // Shifts the fill so that half full is 0: a value of 1 is stored as 0.5 and a value of 0 as
    // -0.5.
    ecb.AddComponent(bar, MaterialFillRate{request.Value - 0.5f});
    // The owner must already have this component, since it is set and not added; CreateMonster
    // puts it there disabled for this purpose.
    ecb.SetComponent(request.Parent, ProgressBarComponent{bar});
    ecb.SetComponentEnabled<ProgressBarComponent>(request.Parent, true);
}

FactoryHelper::Entity FactoryHelper::CreateShadowEntity(const GlobalAspect& global, CommandRecorder ecb) {
    const bool view = global.NotBatcher();
    const Entity e = InstantiateEntity(view ? global.Empty() : global.ShadowPrefab(), ecb, EEntityType::Shadow, 0);
    // The link names no resource, as its id is 0 and its type None, and the seventh value is true
    // where CreateResourceEntity passes false.
    if (view) ecb.AddComponent(e, HybridLinkTag{0, HybridType::None, 0, 1, false, 0, true, Entity::Null()});
    return e;
}

// The shadow becomes a child of its owner, so the owner needs an XChild buffer. Dead or missing
// owners get none.
void FactoryHelper::CreateShadow(const GlobalAspect& global, const ShadowCreateBuffer& request, CommandRecorder ecb,
                                 const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& transforms,
                                 const platform::ecs::ComponentLookup<InDeadTag>& dead) {
    if (!OwnerAlive(request.Parent, transforms, dead)) return;
    const Entity shadow = CreateShadowEntity(global, ecb);
    // Both offsets grow with the owner's scale, and a positive YOffset points down. At scale 1.5,
    // offsets of 0.2 and 0.4 become 0.3 and -0.6. The scaled x is also kept in
    // ShadowParentComponent, so a reader there must not scale it again.
    const float offsetX = request.XOffset * request.ParentScale;
    BindParent(shadow, request.Parent, XLocal{{offsetX, -request.YOffset * request.ParentScale, 0}, NoRotation, 1}, ecb);
    ecb.AddComponent(shadow, ShadowParentComponent{request.Parent, false, offsetX});
}

}  // namespace battle
