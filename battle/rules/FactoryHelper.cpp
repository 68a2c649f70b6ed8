#include "battle/rules/FactoryHelper.h"

#include "app/Debug/Dbg.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Animation/AnimationFollowComponent.h"
#include "battle/Animation/AnimationMoveComponent.h"
#include "battle/Animation/AnimationRotateComponent.h"
#include "battle/Animation/AnimationScaleComponent.h"
#include "battle/Animation/AnimationStretchComponent.h"
#include "battle/Buff/BuffDotDamage.h"
#include "battle/Buff/BuffGenerateCollisionDamage.h"
#include "battle/Buff/BuffIntervalAddBuff.h"
#include "battle/Buff/BuffTimeProperty.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Common/EntityType.h"
#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Common/MaterialFrame.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Common/XChild.h"
#include "battle/Common/XParent.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Effect/EffectDelayDestroy.h"
#include "battle/Effect/EffectDestroyWithEntity.h"
#include "battle/Effect/EffectProperties.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Hybrid/HybridLinkMapTag.h"
#include "battle/Hybrid/HybridLinkTag.h"
#include "battle/Skill/SkillLayerAddBuffer.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "platform/ecs/World.h"
#include "platform/engine/Float4x4.h"
#include "platform/engine/NumericCast.h"

namespace battle {

namespace {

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

    uint32_t loopUid = 0;
    if (row.EffectId > 0) {
        loopUid = global.GetUid();
        EffectCreateBuffer effect;
        effect.Uid = loopUid;
        effect.ResourceId = row.EffectId;
        effect.Caster = data.Attacker;
        effect.Rotation = {0, 0, 0, 0};  // the all-zero rotation draws as none
        const float s = transform->Scale;
        effect.Scale = s > 1 ? 1 + (s - 1) / 3 : s;
        effect.Parent = master;
        effect.ParentLocalZ = -0.1f;
        buffer.AppendToBuffer(global.Entity, effect);
    }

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
    buffer.AppendToBuffer(buff, BuffUpdateBuffer{EBuffUpdate::Add});
    buffer.SetBufferEnabled<BuffUpdateBuffer>(buff, true);
    return buff;
}

uint32_t FactoryHelper::SkillSeedIndex(float deltaTime, int32_t configId) {
    return platform::engine::SaturatingCast<uint32_t>(deltaTime * 1000000.0f + static_cast<float>(configId));
}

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
    AddDisabledBuffer<SkillTargetTags>(buffer, skill);
    AddDisabledBuffer<SkillLayerAddBuffer>(buffer, skill);
    AddDisabledBuffer<SkillActionBuffer>(buffer, skill);
    AddDisabledBuffer<SkillTargetBuffer>(buffer, skill);
    AddDisabledBuffer<SkillEndBuffer>(buffer, skill);
    buffer.AddBuffer<SkillTriggerData>(skill);

    if (!isBindSkill && request.RootSkillId == 0 && row.BindingGroup > 0) {
        // Companions are built from the same request; they never bind further.
        for (const SkillConfig& mate : cache.CacheProperties->SkillConfig->SkillConfig)
            if (mate.BindingGroup == row.BindingGroup && mate.Id != row.Id)
                CreateSkill(owner, mate.Id, request, true, time, deltaTime, global, cache, l, buffer);
    }
    return skill;
}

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

FactoryHelper::Entity FactoryHelper::InstantiateEntity(Entity prefab, CommandRecorder ecb, EEntityType type,
                                                       float zOffset) {
    const Entity e = ecb.Instantiate(prefab);
    ecb.AddDisabledBuffer<XChild>(e);
    ecb.AddComponent(e, EntityType{type, zOffset});
    return e;
}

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

void FactoryHelper::BindParent(Entity entity, Entity parent, const XLocal& localTransform, CommandRecorder ecb) {
    ecb.AddComponent(entity, XParent{parent});
    ecb.AddComponent(entity, localTransform);
    ecb.AppendToBuffer(parent, XChild{entity});
    ecb.SetBufferEnabled<XChild>(parent, true);
}

float FactoryHelper::GetEntityAlpha(float vfxAlpha, Entity caster, float sourceAlpha, World& world) {
    if (!(sourceAlpha > 0 && sourceAlpha < 1)) sourceAlpha = 1;
    const Entity root = FindSummonRoot(caster, world);
    const auto* creature = world.TryGetComponent<CreatureProperties>(root);
    if (!creature) return sourceAlpha;
    return creature->Type == app::ECreatureType::Character ? sourceAlpha * vfxAlpha : sourceAlpha;
}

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
    return static_cast<uint32_t>((s * 0xFFFFFFFFull) >> 32);
}

void FactoryHelper::CreateEffects(const GlobalAspect& global, const EffectCreateBuffer& request, CommandRecorder ecb,
                                  const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& transforms) {
    using platform::engine::float2;
    using platform::engine::float3;
    ResourceBuffer row;
    if (!global.GetResourceInfo(request.ResourceId, row)) {
        app::Dbg::LogError("CreateEffects Error 资源ID不存在, resId:{0}", request.ResourceId);
        return;
    }
    const float scale = request.Scale > 0 ? row.Scale * request.Scale : row.Scale;
    const PrefabCreateInfo info = GetPrefabInfo(global, request.ResourceId);
    const EEntityType type = request.UnderCreature ? EEntityType::UnderCreature : EEntityType::Effect;
    const Entity e = CreateResourceEntity(global, info, request.Caster, ecb, type, scale, HybridType::Effect, 0, false,
                                          request.FlipToLeft);

    platform::engine::quaternion rotation = request.Rotation;
    if (IsDrawnDirectly(global, info)) {
        ecb.AppendToBuffer(global.Entity, SetEntityAlphaBuffer{e, request.Caster, row.Alpha});
        if (request.RotateToLeft) rotation = HalfTurn;
        if (request.FlipToLeft) {
            // The baked template mirrored horizontally.
            platform::engine::float4x4 m = platform::engine::float4x4::TRS({0, 0, 0}, row.PrefabRotation, 1);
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
    ecb.AddDisabled(e, EffectDelayDestroy{});
    if (request.DelayDestroy > 0) {
        ecb.SetComponent(e, EffectDelayDestroy{request.DelayDestroy, 0});
        ecb.SetComponentEnabled<EffectDelayDestroy>(e, true);
    } else if (row.MaxFrame <= 0 && !row.Loop) {
        ecb.SetComponent(e, EffectDelayDestroy{DefaultEffectLifetime, 0});
        ecb.SetComponentEnabled<EffectDelayDestroy>(e, true);
    }
    ecb.AddComponent(e, EffectDestroyWithEntity{request.DestroyWithEntity});
    ecb.SetComponentEnabled<EffectDestroyWithEntity>(e, !request.DestroyWithEntity.IsNull());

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

FactoryHelper::Entity FactoryHelper::CreateMapEntity(const GlobalAspect& global, const MapResource& mapRes,
                                                     CommandRecorder ecb) {
    const Entity e = ecb.Instantiate(global.NotBatcher() ? global.Empty() : mapRes.Prefab);
    if (global.NotBatcher()) ecb.AddComponent(e, HybridLinkMapTag{mapRes.Id, mapRes.MissionId});
    return e;
}

}  // namespace battle
