// Applies every creature's data-change requests once a frame on the main thread, newest first:
// heals, base-size changes, maximum and extra hit points, kill credit (summed per creature and
// reported once to the hero's scripts and the battle's kill counters), showing and hiding, the
// summon list and its orbit rings, teleports, turning, and behaviours or an end for the
// creature's bullets. Hit points, base size, the counters, the summon list, orbit angles, the
// position and heal numbers are written at once, so later requests see them; triggers, script
// events, facing, view actions, physics and bullet changes go to the command buffer. Shields are
// removed at once and added at playback.
#pragma once

#include <cstdint>

#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Monster/MonsterMove.h"
#include "battle/Monster/MonsterTarget.h"
#include "platform/physics/BodyComponents.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DamageNumberBuffer.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Creature/ShieldBuffer.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_DataProcess : public CreatureSystem {
public:
    using Entity = platform::ecs::Entity;
    using CommandBuffer = platform::ecs::CommandBuffer;

    static void ProcessCure(Entity creature, const GlobalAspect& global, const CreatureDataProcess& request,
                            CreatureProperties& props, const RuleLookups& l,
                            const platform::ecs::BufferLookup<DamageNumberBuffer>& numbers, CommandBuffer& buffer);
    static void ProcessScaleChange(const CreatureDataProcess& request, CreatureProperties& props);
    static void ProcessAddMaxHp(const CreatureDataProcess& request, CreatureProperties& props);
    static void ProcessAddExtraHp(const CreatureDataProcess& request, CreatureProperties& props);
    static void ProcessKillEnemy(GlobalAspect& global, Entity creature, int32_t killCount, int32_t bossKillCount,
                                 const platform::ecs::ComponentLookup<LocalPlayerTag>& heroes,
                                 const platform::ecs::BufferLookup<UIUpdateBuffer>& events,
                                 CreatureProperties props, CommandBuffer& buffer);
    // Re-spaces the ring of the reference summon (request.EntityValue) among the creature's
    // summons: equal steps from 0 in list order.
    static void ProcessResetSummonAngle(const CreatureDataProcess& request,
                                        platform::ecs::DynamicBuffer<SummonEntities> summons,
                                        const platform::ecs::ComponentLookup<MonsterMove>& moves);
    static void ProcessSummonDie(const CreatureDataProcess& request,
                                 platform::ecs::DynamicBuffer<SummonEntities> summons);
    // Adds the requested shield unless the creature holds one of that id; OnShieldCreate either way.
    static void ProcessAddShield(GlobalAspect& global, const CreatureDataProcess& request, CreatureProperties props,
                                 const platform::ecs::EntityTransform& transform,
                                 platform::ecs::DynamicBuffer<ShieldBuffer> shields, const RuleLookups& l,
                                 Entity creature, CommandBuffer& buffer);
    // Removes every shield of the id, as expired when `disappeared`, else as broken.
    static void ProcessRemoveShield(const GlobalAspect& global, Entity creature, const CreatureDataProcess& request,
                                    platform::ecs::DynamicBuffer<ShieldBuffer> shields, const RuleLookups& l,
                                    const platform::ecs::BufferLookup<DestroyEffectChild>& effectChildren,
                                    CommandBuffer& buffer, bool disappeared);

protected:
    void OnCreate() override;
    bool Idle() override { return Requests_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<CreatureDataProcess>, CreatureProperties,
                               platform::ecs::EntityTransform, platform::ecs::Buffer<SummonEntities>,
                               platform::ecs::Buffer<ShieldBuffer>>
        Requests_;
    platform::ecs::EntityQuery<const BulletProperties> Bullets_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<LocalPlayerTag> Heroes_;
    platform::ecs::BufferLookup<UIUpdateBuffer> Events_;
    platform::ecs::BufferLookup<DamageNumberBuffer> Numbers_;
    platform::ecs::ComponentLookup<MaterialTiling> Tilings_;
    platform::ecs::ComponentLookup<MaterialOffset> Offsets_;
    platform::ecs::ComponentLookup<CreatureForward> Forwards_;
    platform::ecs::ComponentLookup<InDashingTag> Dashing_;
    platform::ecs::ComponentLookup<platform::physics::BodyVelocity> Velocities_;
    platform::ecs::ComponentLookup<MonsterMove> Moves_;
    platform::ecs::ComponentLookup<MonsterTarget> Targets_;
    platform::ecs::ComponentLookup<BulletTriggerData> BulletTriggerData_;

    void ProcessTeleport(Entity e, const CreatureDataProcess& request, const CreatureProperties& props,
                         platform::ecs::EntityTransform& transform);
    void ProcessCastBulletAction(Entity e, const GlobalAspect& global, const CacheAspect& cache,
                                 const CreatureDataProcess& request);
    void ProcessUnbindBullet(Entity e, const CreatureDataProcess& request);
};

}  // namespace battle
