// One end-action entry as the creature and battle action families see it: the skill, its master
// and row, the entry and its resolved target, and the writer every request goes through (keyed by
// the skill's sort key, so playback order never depends on the worker that ran the entry).
#pragma once

#include <cstdint>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Cache/SkillConfig.h"
#include "battle/Skill/SkillActionLookups.h"
#include "battle/Skill/SkillLookups.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/rules/RuleWriter.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace platform::physics {
class PhysicsWorld;
}

namespace battle {

struct SkillActionContext {
    using Entity = platform::ecs::Entity;
    using float3 = platform::engine::float3;

    Entity Global;
    Entity Cache;
    const platform::physics::PhysicsWorld* Physics;
    const SkillLookups& L;
    const SkillActionLookups& X;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;
    Entity Skill;
    int32_t Key;
    Entity Master;
    SkillProperties& P;
    app::RandomSeed& Random;
    const SkillConfig& Row;
    const SkillActionBuffer& Entry;
    const SkillActionConfig& A;
    float3 TargetPos;  // the target's current position, or the entry's

    RuleWriter Out() const { return RuleWriter(Writer, Key); }

    // Parameters 1 to 8 read as a count or id, as a number, or as a switch.
    double Param(int32_t i) const;
    int32_t Int(int32_t i) const { return app::MathHelper::ToInt(Param(i)); }
    float Num(int32_t i) const { return app::MathHelper::ToFloat(Param(i)); }
    bool On(int32_t i) const { return Int(i) == 1; }

    bool IsCreature(Entity e) const { return L.Rules.Creatures.HasComponent(e); }
    const float3* Pos(Entity e) const { return L.Position(e); }
    bool IsLocalHero(Entity e) const { return X.LocalPlayers.HasComponent(e); }
    float Time() const;

    // The master's SkillActionContTime sum for this skill's row.
    float ContTimeFactor() const;
    // T through the master's duration buffs, then the factor above.
    float BuffedDuration(float t) const;
    // 1 + the master's range property + its range buffs.
    float RangeFactor() const;
    // The enemies of the skill's team around the point, in the physics query's order; the list is
    // the calling thread's and lives until its next call.
    const std::vector<Entity>& EnemiesAround(float3 at, float radius) const;
    // One uniform pick among the positive ids (one draw, made also when there is none); 0 for none.
    int32_t PickPositive(int32_t a, int32_t b, int32_t c, int32_t d) const;

    template <class T>
    void ToGlobal(const T& element) const {
        Writer.AppendToBuffer(Key, Global, element);
    }
    // A creature request: appended and enabled, when the creature takes such requests.
    void DataProcess(Entity creature, const CreatureDataProcess& request) const {
        if (!X.DataProcesses.HasBuffer(creature)) return;
        Writer.AppendToBuffer(Key, creature, request);
        Writer.SetBufferEnabled<CreatureDataProcess>(Key, creature, true);
    }
    // A request tag set whole and enabled, when the entity has the slot.
    template <class T>
    void SetTag(const platform::ecs::ComponentLookup<T>& slot, Entity e, const T& value) const {
        if (!slot.HasComponent(e)) return;
        Writer.SetComponent(Key, e, value);
        Writer.SetComponentEnabled<T>(Key, e, true);
    }
    template <class T>
    void AppendEnabled(const platform::ecs::BufferLookup<T>& slot, Entity e, const T& element) const {
        if (!slot.HasBuffer(e)) return;
        Writer.AppendToBuffer(Key, e, element);
        Writer.SetBufferEnabled<T>(Key, e, true);
    }
};

}  // namespace battle
