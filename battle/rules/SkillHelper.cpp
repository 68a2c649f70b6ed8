/*
 * Turns requests to add, trigger or remove a creature's skills into recorded commands, and handles
 * a skill's wind-up and cool-down. AddSkill, RemoveSkill and RemoveAllSkill only append requests
 * to the global entity, while CreateSkill and DeleteSkill check an id against the config rows and
 * the skills the creature already owns. Those changes go through a command buffer or RuleWriter,
 * so they are not visible in the lookups until it is played back. EnterPrevCast and ExitPrevCast
 * are a pair that also write the skill record directly.
 */
#include "battle/rules/SkillHelper.h"

#include <limits>

#include "app/Debug/Dbg.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/InAttackTag.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/RemoveSkillBuffer.h"
#include "battle/Skill/SkillLayerAddBuffer.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/FactoryHelper.h"
#include "battle/rules/IdList.h"

namespace battle {

using app::BuffType;
using Entity = platform::ecs::Entity;

// Hands the same trigger data to every entity in the master's skill list that carries a SkillTag;
// a master without a list is ignored.
void SkillHelper::DoSkillTrigger(Entity master, const SkillTriggerData& data, RuleWriter writer,
                                 const RuleLookups& l) {
    const auto skills = l.SkillLists.TryGet(master);
    if (!skills.IsCreated()) return;
    for (const SkillEntities& s : skills)
        if (l.SkillTags.HasComponent(s.Value)) writer.Append(s.Value, data);
}

// Ids of 0 or below mean no skill and are dropped here, so callers can pass an empty config value.
// The creature fills both entity slots of the request.
void SkillHelper::AddSkill(Entity global, Entity creature, int32_t skillId, AtkValue atkValue,
                           platform::engine::float3 pos, RuleWriter writer) {
    if (skillId <= 0) return;
    writer.Append(global, CreateSkillBuffer(creature, skillId, atkValue, creature, pos));
}

void SkillHelper::RemoveSkill(Entity global, Entity creature, int32_t skillId, RuleWriter writer) {
    if (skillId <= 0) return;
    writer.Append(global, RemoveSkillBuffer(creature, skillId));
}

void SkillHelper::RemoveAllSkill(Entity global, Entity creature, CommandBuffer& buffer, const RuleLookups& l) {
    const auto skills = l.SkillLists.TryGet(creature);
    if (!skills.IsCreated()) return;
    // One request per tagged skill entity, so two copies of an id give two requests. The plain
    // buffer converts to a main-thread RuleWriter.
    for (const SkillEntities& s : skills)
        if (const SkillTag* tag = l.SkillTags.TryGet(s.Value)) RemoveSkill(global, creature, tag->Id, buffer);
}

// The job form takes each id from SkillProperties instead of SkillTag, and records under the
// caller's sort key.
void SkillHelper::RemoveAllSkill(Entity global, Entity creature, ParallelWriter writer, int32_t sortKey,
                                 const RuleLookups& l) {
    const auto skills = l.SkillLists.TryGet(creature);
    if (!skills.IsCreated()) return;
    for (const SkillEntities& s : skills)
        if (const SkillProperties* p = l.Skills.TryGet(s.Value))
            RemoveSkill(global, creature, p->Id, RuleWriter(writer, sortKey));
}

// Settles replacement first, then conflicts with owned skills, then creation, then bound skills.
// The order matters: the group and layer checks must see the replacement's row, and a request that
// only added a layer ends before any bound skill is asked for.
void SkillHelper::CreateSkill(GlobalAspect& global, const CacheAspect& cache, const CreateSkillBuffer& request,
                              CommandBuffer& buffer, const RuleLookups& l, float deltaTime) {
    const Entity m = request.Master;
    int32_t skillId = request.SkillId;
    SkillConfig asked;
    const bool hasAsked = cache.GetSkillConfig(request.SkillId, asked);
    IdList ids;
    if (hasAsked) {
        BuffHelper::GetBuffAttachInt(m, BuffType::ReplaceSkill, asked.ClassId, asked.Id, 0, l, ids);
        // With several replacement ids one is drawn at random, which advances the shared random
        // state; with none the asked id stays.
        if (!ids.IsEmpty()) skillId = ids[global.Random->NextIndex(static_cast<uint32_t>(ids.Length()))];
    }
    SkillConfig row;
    if (!cache.GetSkillConfig(skillId, row)) {
        app::Dbg::LogError("Skill.tab 找不到SkillId:{0}", skillId);
        return;
    }

    bool exists = false;
    const auto skills = l.SkillLists.TryGet(m);
    if (skills.IsCreated()) {
        for (int32_t i = 0; i < skills.Length(); ++i) {
            const Entity s = skills[i].Value;
            const SkillProperties* props = l.Skills.TryGet(s);
            SkillConfig other;
            if (!props || !cache.GetSkillConfig(props->Id, other)) continue;
            // Skills sharing a non-zero Group exclude each other: adding 12 of group 3 deletes an
            // owned 11 of group 3. This comes before the sub-skill check, so sub-skills displace
            // group members too.
            if (row.Group != 0 && other.Group == row.Group && other.Id != row.Id) {
                DeleteSkill(m, other.Id, buffer, global, cache, l);
                continue;
            }
            if (request.RootSkillId != 0) continue;  // a sub-skill never adds layers
            if (other.Id == row.Id) {
                buffer.AppendToBuffer(s, SkillLayerAddBuffer{1});
                buffer.SetBufferEnabled<SkillLayerAddBuffer>(s, true);
                // Only an identical id counts as existing. A partner from the same BindingGroup
                // gains a layer below, yet the new skill is still created.
                exists = true;
            } else if (row.BindingGroup > 0 && other.BindingGroup == row.BindingGroup) {
                buffer.AppendToBuffer(s, SkillLayerAddBuffer{1});
                buffer.SetBufferEnabled<SkillLayerAddBuffer>(s, true);
            }
        }
    }
    if (exists) return;

    FactoryHelper::CreateSkill(m, row.Id, request, false, global.Time(), deltaTime, global, cache, l, buffer);

    // Bound skills are matched against the skill asked for, not its replacement.
    if (!hasAsked) return;
    // The list still holds the replacement ids, which must not be requested as bound skills.
    ids.Clear();
    BuffHelper::GetBuffAttachInt(m, BuffType::BindSkill, asked.ClassId, asked.Id, 0, l, ids);
    for (size_t i = 0; i < ids.Length(); ++i) {
        // Copies the whole request, so master and RootSkillId carry over and only the id differs.
        CreateSkillBuffer bound = request;
        bound.SkillId = ids[i];
        buffer.AppendToBuffer(global.Entity, bound);
    }
}

// Removes every owned copy of the skill and, when its BindingGroup is above 0, all skills of that
// group: deleting 11 of binding group 2 also destroys an owned 12 of group 2. A BindingGroup of 0
// links nothing.
void SkillHelper::DeleteSkill(Entity creature, int32_t skillId, CommandBuffer& buffer, const GlobalAspect& global,
                              const CacheAspect& cache, const RuleLookups& l) {
    SkillConfig removed;
    if (!cache.GetSkillConfig(skillId, removed)) {
        app::Dbg::LogError("RemoveSkill Skill.tab 找不到SkillId:{0}", skillId);
        return;
    }
    const auto skills = l.SkillLists.TryGet(creature);
    if (!skills.IsCreated()) return;
    for (int32_t i = 0; i < skills.Length(); ++i) {
        const Entity s = skills[i].Value;
        const SkillProperties* props = l.Skills.TryGet(s);
        SkillConfig row;
        if (!props || !cache.GetSkillConfig(props->Id, row)) continue;
        if (row.Id != skillId && !(removed.BindingGroup > 0 && row.BindingGroup == removed.BindingGroup)) continue;
        // Destruction is only requested here, so the list being walked keeps its length.
        buffer.AppendToBuffer(global.Entity, EntityDestroyBuffer{s});
        // The buffs the skill gave its master go with it.
        BuffHelper::RemoveBuffByFrom(creature, EBuffFrom::Skill, row.Id, buffer, l);
    }
}

// Each skill gets the flag and timer, but only a monster master is also held in place and, if it
// has a hybrid action buffer, switched to its attack state.
void SkillHelper::EnterPrevCast(Entity master, SkillProperties& skill, float prevCastTime, ParallelWriter writer,
                                int32_t sortKey, const RuleLookups& l) {
    skill.IsPrevCasting = true;
    skill.PreCastTimer = prevCastTime;
    if (!l.Monsters.HasComponent(master)) return;
    RuleWriter out(writer, sortKey);
    out.SetComponent(master, DisableMoveTag{0, prevCastTime});  // it stands still for the wind-up
    out.SetComponentEnabled<DisableMoveTag>(master, true);
    if (l.HybridActions.HasBuffer(master)) {
        HybridActionBuffer action;
        action.HybridActionType = HybridActionType::SetAttack;
        action.Value = true;
        out.AppendEnabled(master, action);
    }
}

// Undoes the flag and the attack action, then marks a monster as attacking even when it has no
// hybrid action buffer. PreCastTimer and DisableMoveTag are left as they are.
void SkillHelper::ExitPrevCast(Entity master, SkillProperties& skill, ParallelWriter writer, int32_t sortKey,
                               const RuleLookups& l) {
    skill.IsPrevCasting = false;
    if (!l.Monsters.HasComponent(master)) return;
    RuleWriter out(writer, sortKey);
    if (l.HybridActions.HasBuffer(master)) {
        HybridActionBuffer action;
        action.HybridActionType = HybridActionType::SetAttack;
        action.Value = false;
        out.AppendEnabled(master, action);
    }
    out.SetComponentEnabled<InAttackTag>(master, true);
}

// Applies the master's CdFactor, then the buff sum for this skill's class and id; a master without
// CreatureProperties keeps cdSource unchanged. A factor of -1 makes 1 + factor 0 and returns
// infinity, so callers must accept an infinite result.
float SkillHelper::CalcSkillCd(float cdSource, const SkillConfig& row, Entity master, const RuleLookups& l,
                               bool isSubCd) {
    const CreatureProperties* props = l.Creatures.TryGet(master);
    if (!props) return cdSource;
    const float cdFactor = props->Props.CdFactor;
    const BuffType type = isSubCd ? BuffType::SkillTriggerIntervalSub : BuffType::SkillTriggerInterval;
    const float s = BuffHelper::GetBuffAddFactor(master, type, row.ClassId, row.Id, 0, false, l);
    // A stopped rate is an endless cool-down, also where the rate form gives 0 x inf.
    if (!(1.0f + cdFactor > 0.0f) || !(1.0f + s > 0.0f)) return std::numeric_limits<float>::infinity();
    // The factors act on the rate, not the time: a cool-down of 2 enters as 0.5, and if CalcFactor
    // returned 1, c1 would be 1. The second step repeats this on c1, so the two factors are
    // applied in turn rather than summed.
    const float c1 = 1.0f / BuffHelper::CalcFactor(1.0f / cdSource, cdFactor);
    return 1.0f / BuffHelper::CalcFactor(1.0f / c1, s);
}

}  // namespace battle
