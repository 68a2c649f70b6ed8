#include "battle/rules/FactoryHelper.h"

#include "app/Debug/Dbg.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Buff/BuffDotDamage.h"
#include "battle/Buff/BuffGenerateCollisionDamage.h"
#include "battle/Buff/BuffIntervalAddBuff.h"
#include "battle/Buff/BuffTimeProperty.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Skill/SkillLayerAddBuffer.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BuffHelper.h"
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

}  // namespace battle
