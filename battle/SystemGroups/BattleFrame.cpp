/*
 * Builds the battle's frame: creates the systems and groups in the runner's world and hangs them,
 * between the engine's own steps, on the initialization, simulation and presentation phases. The
 * constructor does all of this in one pass, and its listing is the schedule, so moving a line
 * changes which system sees whose results. System and Group create each node and record it in
 * Systems_ or Groups_, which Find later searches by name. A caller's callback may supply its own
 * system in place of a listed one, but it is consulted only while the constructor runs.
 */
#include "battle/SystemGroups/BattleFrame.h"

#include "battle/Animation/AnimationDamageNumber.h"
#include "battle/Animation/AnimationFollowSystem.h"
#include "battle/Animation/AnimationMoveSystem.h"
#include "battle/Animation/AnimationRotateSystem.h"
#include "battle/Animation/AnimationScaleSystem.h"
#include "battle/Animation/AnimationStretchSystem.h"
#include "battle/Animation/AnimationTailSystem.h"
#include "battle/Buff/BuffRemoveSystem.h"
#include "battle/Buff/BuffUpdateSystem.h"
#include "battle/Bullet/BulletAddScaleSystem.h"
#include "battle/Bullet/BulletBehaviourActionSystem.h"
#include "battle/Bullet/BulletBehaviourTriggerSystem.h"
#include "battle/Bullet/BulletBombSystem.h"
#include "battle/Bullet/BulletCheckMasterSystem.h"
#include "battle/Bullet/BulletDamageIntervalSystem.h"
#include "battle/Bullet/BulletDestroySystem.h"
#include "battle/Bullet/BulletHitSystem.h"
#include "battle/Bullet/BulletMoveSystem.h"
#include "battle/Bullet/BulletSplitSystem.h"
#include "battle/Cache/CacheInitialSystem.h"
#include "battle/Common/CameraSystem.h"
#include "battle/Common/XChildSync.h"
#include "battle/Common/XLocalSyncSystem.h"
#include "battle/Common/ZPositionSystem.h"
#include "battle/Creature/CreatureColor.h"
#include "battle/Creature/Creature_Absorb.h"
#include "battle/Creature/Creature_BuffIntervalAddBuff.h"
#include "battle/Creature/Creature_ChildrenSync.h"
#include "battle/Creature/Creature_CollisionDamage.h"
#include "battle/Creature/Creature_CollisionDamageCD.h"
#include "battle/Creature/Creature_DamageNumber.h"
#include "battle/Creature/Creature_DashFollowLine.h"
#include "battle/Creature/Creature_DashStart.h"
#include "battle/Creature/Creature_DashUpdate.h"
#include "battle/Creature/Creature_DataProcess.h"
#include "battle/Creature/Creature_DataSync.h"
#include "battle/Creature/Creature_DisableHurt.h"
#include "battle/Creature/Creature_DisableMove.h"
#include "battle/Creature/Creature_DotDamage.h"
#include "battle/Creature/Creature_ElementBuff.h"
#include "battle/Creature/Creature_ForceTarget.h"
#include "battle/Creature/Creature_Freeze.h"
#include "battle/Creature/Creature_OnHit.h"
#include "battle/Creature/Creature_RepelCd.h"
#include "battle/Creature/Creature_RepelPosition.h"
#include "battle/Creature/Creature_RepelStart.h"
#include "battle/Creature/Creature_Revive.h"
#include "battle/Creature/Creature_ScaleSync.h"
#include "battle/Creature/Creature_ShareHp.h"
#include "battle/Creature/Creature_Shield.h"
#include "battle/Creature/Creature_ShootBullet.h"
#include "battle/DropItem/DropItemBornSystem.h"
#include "battle/DropItem/DropItemFlySystem.h"
#include "battle/DropItem/DropItemPickupSystem.h"
#include "battle/Effect/EffectDestroyWithEntitySystem.h"
#include "battle/Effect/Effect_DelayDestroy.h"
#include "battle/Effect/Effect_DestroyByUid.h"
#include "battle/Effect/Effect_UpdateFrame.h"
#include "battle/Global/EntityDestroySystem.h"
#include "battle/Global/EntitySetAlphaSystem.h"
#include "battle/Global/FactoryBuffSystem.h"
#include "battle/Global/FactoryBulletSystem.h"
#include "battle/Global/FactoryDamageNumberSystem.h"
#include "battle/Global/FactoryDropItemSystem.h"
#include "battle/Global/FactoryEffectDestroySystem.h"
#include "battle/Global/FactoryEffectSystem.h"
#include "battle/Global/FactoryMonsterSystem.h"
#include "battle/Global/FactorySkillDeleteSystem.h"
#include "battle/Global/FactorySkillSystem.h"
#include "battle/Global/GlobalFactoryNoBurstSystem.h"
#include "battle/Global/GlobalInitialSystem.h"
#include "battle/Global/GlobalPauseSystem.h"
#include "battle/Global/MissionEndSystem.h"
#include "battle/Global/MonsterDieEventSystem.h"
#include "battle/Hybrid/HybridDestroySystem.h"
#include "battle/Hybrid/HybridEntitySystem.h"
#include "battle/Hybrid/HybridInitSystem.h"
#include "battle/Hybrid/HybridLinkDamageNumberSystem.h"
#include "battle/Hybrid/HybridLinkMapSystem.h"
#include "battle/Hybrid/HybridLinkSystem.h"
#include "battle/Hybrid/HybridUpdateSystem.h"
#include "battle/Map/MapGenerateSystem.h"
#include "battle/Map/MapInitialSystem.h"
#include "battle/Monster/MonsterBornSystem.h"
#include "battle/Monster/MonsterDeadSystem.h"
#include "battle/Monster/MonsterDestroySystem.h"
#include "battle/Monster/MonsterDie_Delay.h"
#include "battle/Monster/MonsterHatredSystem.h"
#include "battle/Monster/MonsterHitSystem.h"
#include "battle/Monster/MonsterHitUpdateSystem.h"
#include "battle/Monster/MonsterHudSyncSystem.h"
#include "battle/Monster/MonsterInitialSystem.h"
#include "battle/Monster/MonsterMoveSystem.h"
#include "battle/Monster/MonsterShadowSystem.h"
#include "battle/Monster/MonsterTeleportSystem.h"
#include "battle/Monster/ServantAlphaSystem.h"
#include "battle/MonsterSpawn/SpawnDynamicSystem.h"
#include "battle/MonsterSpawn/SpawnMonsterInitialSystem.h"
#include "battle/MonsterSpawn/SpawnMonsterSystem.h"
#include "battle/MonsterSpawn/SpawnTimelineInitSystem.h"
#include "battle/Player/InputSystem.h"
#include "battle/Player/PlayerDeadSystem.h"
#include "battle/Player/PlayerDpsCalcSystem.h"
#include "battle/Player/PlayerHitSystem.h"
#include "battle/Player/PlayerInitialSystem.h"
#include "battle/Player/PlayerMoveSystem.h"
#include "battle/Player/PlayerPickupMagnetSystem.h"
#include "battle/Player/PlayerPickupSkillSystem.h"
#include "battle/Player/PlayerPickupSystem.h"
#include "battle/Player/SpawnLocalPlayerSystem.h"
#include "battle/Skill/SkillActionSystem.h"
#include "battle/Skill/SkillCastSystem.h"
#include "battle/Skill/SkillOtherSystem.h"
#include "battle/Skill/SkillTargetSystem.h"
#include "battle/Skill/SkillTriggerSystem.h"
#include "battle/SystemGroups/AnimationSystemGroup.h"
#include "battle/SystemGroups/BuffSystemGroup.h"
#include "battle/SystemGroups/BulletSystemGroup.h"
#include "battle/SystemGroups/CreatureInitSystemGroup.h"
#include "battle/SystemGroups/CreatureSystemGroup.h"
#include "battle/SystemGroups/DropItemSystemGroup.h"
#include "battle/SystemGroups/EffectSystemGroup.h"
#include "battle/SystemGroups/GlobalSystemGroup.h"
#include "battle/SystemGroups/LateSystemGroup.h"
#include "battle/SystemGroups/MapSystemGroup.h"
#include "battle/SystemGroups/MonsterSpawnSystemGroup.h"
#include "battle/SystemGroups/MonsterSystemGroup.h"
#include "battle/SystemGroups/PlayerSystemGroup.h"
#include "battle/SystemGroups/SkillSystemGroup.h"
#include "battle/UI/UILearnSkillSystem.h"
#include "battle/UI/UISystem.h"

namespace battle {

using platform::ecs::SystemBase;
using platform::ecs::SystemGroup;
using platform::ecs::World;

// Makes the system for one slot of the schedule and returns it ready to be added. The callback is
// asked first, by the short type name of S; if it gives null, or there is no callback, S itself is
// created in the world. The result comes back as SystemBase because a replacement need not be an
// S. Works only inside the constructor, which clears Replace_ at its end. Each call adds an entry
// to Systems_, so a system should be listed once.
template <class S>
SystemBase& BattleFrame::System() {
    World& world = Runner_->GetWorld();
    SystemBase* s = nullptr;
    // The callback may be empty, which means that nothing is replaced; this test keeps an empty
    // one from being called.
    if (*Replace_) s = (*Replace_)(world, platform::ecs::detail::ShortTypeName<S>());
    if (!s) s = &world.CreateSystem<S>();
    // Replacements are recorded just like the defaults, so Find sees whichever system really took
    // the slot. Only the bare pointer is kept: the system has to outlive every use of this list.
    Systems_.push_back(s);
    return *s;
}

// Creates a group and returns it by its own type, so that the constructor can go on to fill it.
// Replace_ is not consulted here: single systems can be swapped, groups cannot. Groups go into
// their own list, which Find searches second.
template <class G>
G& BattleFrame::Group() {
    G& g = Runner_->GetWorld().CreateSystem<G>();
    Groups_.push_back(&g);
    return g;
}

// Lays out the whole frame from top to bottom. Each group is created, attached to its phase and
// only then filled, so a group's place in the phase is set by the line that attaches it, not by
// its members. The engine steps already exist in the runner and are only put in place here; they
// are not recorded in Systems_ or Groups_. The callback is held by address, which is enough
// because it is not needed once the constructor returns.
BattleFrame::BattleFrame(platform::ecs::FrameRunner& runner, const Replacement& replace)
    : Runner_(&runner), Replace_(&replace) {
    const platform::ecs::EngineSteps& steps = runner.Steps();

    runner.InitializationPhase().Add(*steps.BeginInitializationCommands);
    // Stands ahead of the clock update, so any world time it reads is still that of the previous
    // frame. The spawn group below comes after the update and works with the new time.
    runner.InitializationPhase().Add(System<HybridInitSystem>());
    runner.InitializationPhase().Add(*steps.WorldClockUpdate);
    // The two initial systems, SpawnTimelineInitSystem and SpawnMonsterInitialSystem, come before
    // SpawnMonsterSystem, so what they set up is there when it runs in the same frame.
    auto& monsterSpawnSystemGroup = Group<MonsterSpawnSystemGroup>();
    runner.InitializationPhase().Add(monsterSpawnSystemGroup);
    monsterSpawnSystemGroup.Add(System<SpawnTimelineInitSystem>());
    monsterSpawnSystemGroup.Add(System<SpawnDynamicSystem>());
    monsterSpawnSystemGroup.Add(System<SpawnMonsterInitialSystem>());
    monsterSpawnSystemGroup.Add(System<SpawnMonsterSystem>());

    runner.InitializationPhase().Add(System<CacheInitialSystem>());
    runner.InitializationPhase().Add(*steps.SceneStreaming);
    runner.InitializationPhase().Add(*steps.BlobRetention);
    runner.InitializationPhase().Add(*steps.AllocatorReset);
    // The factories run in the initialization phase, ahead of the simulation groups. A request
    // that a simulation system leaves for one of them is therefore met on the next pass of this
    // phase, not at once. Within the group, FactorySkillDeleteSystem precedes FactorySkillSystem
    // and FactoryEffectDestroySystem precedes FactoryEffectSystem; keep both pairs in that order.
    auto& globalSystemGroup = Group<GlobalSystemGroup>();
    runner.InitializationPhase().Add(globalSystemGroup);
    globalSystemGroup.Add(System<FactoryDamageNumberSystem>());
    globalSystemGroup.Add(System<FactoryBulletSystem>());
    globalSystemGroup.Add(System<GlobalInitialSystem>());
    globalSystemGroup.Add(System<HybridLinkDamageNumberSystem>());
    globalSystemGroup.Add(System<FactoryDropItemSystem>());
    globalSystemGroup.Add(System<FactorySkillDeleteSystem>());
    // Sits in the middle of the group: the systems listed above have already run when the pause
    // state is handled, and those below run after it.
    globalSystemGroup.Add(System<GlobalPauseSystem>());
    globalSystemGroup.Add(System<FactorySkillSystem>());
    globalSystemGroup.Add(System<MonsterDieEventSystem>());
    globalSystemGroup.Add(System<FactoryEffectDestroySystem>());
    globalSystemGroup.Add(System<FactoryMonsterSystem>());
    globalSystemGroup.Add(System<FactoryEffectSystem>());
    globalSystemGroup.Add(System<FactoryBuffSystem>());
    globalSystemGroup.Add(System<GlobalFactoryNoBurstSystem>());
    globalSystemGroup.Add(System<HybridLinkMapSystem>());
    globalSystemGroup.Add(System<HybridLinkSystem>());
    globalSystemGroup.Add(System<MissionEndSystem>());

    auto& mapSystemGroup = Group<MapSystemGroup>();
    runner.InitializationPhase().Add(mapSystemGroup);
    mapSystemGroup.Add(System<MapGenerateSystem>());
    mapSystemGroup.Add(System<MapInitialSystem>());

    // Comes after the map group, so the local player's systems run once the map systems have had
    // their turn. SpawnLocalPlayerSystem precedes PlayerInitialSystem for the same kind of reason.
    auto& creatureInitSystemGroup = Group<CreatureInitSystemGroup>();
    runner.InitializationPhase().Add(creatureInitSystemGroup);
    creatureInitSystemGroup.Add(System<SpawnLocalPlayerSystem>());
    creatureInitSystemGroup.Add(System<PlayerInitialSystem>());

    // Closes the phase. A system added after this line would miss this command step and have its
    // commands wait for a later one, if it records into this step's buffer.
    runner.InitializationPhase().Add(*steps.EndInitializationCommands);

    runner.SimulationPhase().Add(*steps.BeginSimulationCommands);
    runner.SimulationPhase().Add(*steps.FixedStep);
    runner.SimulationPhase().Add(*steps.VariableRate);
    runner.SimulationPhase().Add(*steps.SceneObjectSync);
    // The transform group runs before the battle's own simulation groups. A position changed
    // further down, for example by a bullet or monster system, is thus not in the matrices until
    // the transform pass of the next frame.
    runner.SimulationPhase().Add(*steps.Transform);
    steps.Transform->Add(*steps.PhysicsSmoothing);
    steps.Transform->Add(*steps.ParentLink);
    // These two battle systems are slotted in between the engine's parent linking and its matrix
    // step, so a transform they change is already in place when WorldMatrix runs.
    // HybridEntitySystem is added after that step and can use the finished matrices.
    steps.Transform->Add(System<XLocalSyncSystem>());
    steps.Transform->Add(System<ZPositionSystem>());
    steps.Transform->Add(*steps.WorldMatrix);
    steps.Transform->Add(System<HybridEntitySystem>());

    runner.SimulationPhase().Add(System<HybridUpdateSystem>());
    runner.SimulationPhase().Add(System<CameraSystem>());
    runner.SimulationPhase().Add(*steps.SceneObjectTransformSync);
    runner.SimulationPhase().Add(System<EntitySetAlphaSystem>());
    // Bullets come before skills, so a bullet system reacts to what the skill group did in the
    // previous frame, not in this one.
    auto& bulletSystemGroup = Group<BulletSystemGroup>();
    runner.SimulationPhase().Add(bulletSystemGroup);
    bulletSystemGroup.Add(System<BulletCheckMasterSystem>());
    bulletSystemGroup.Add(System<BulletMoveSystem>());
    bulletSystemGroup.Add(System<BulletSplitSystem>());
    bulletSystemGroup.Add(System<BulletDamageIntervalSystem>());
    bulletSystemGroup.Add(System<BulletAddScaleSystem>());
    bulletSystemGroup.Add(System<BulletHitSystem>());
    bulletSystemGroup.Add(System<BulletBehaviourTriggerSystem>());
    bulletSystemGroup.Add(System<BulletBombSystem>());
    bulletSystemGroup.Add(System<BulletBehaviourActionSystem>());

    // The order follows one firing: SkillTriggerSystem leaves a target tag, then the target, cast
    // and action systems come in turn, so a firing can pass along the chain within a frame.
    // Putting a later stage ahead of an earlier one would make it wait a frame for its input.
    auto& skillSystemGroup = Group<SkillSystemGroup>();
    runner.SimulationPhase().Add(skillSystemGroup);
    skillSystemGroup.Add(System<SkillOtherSystem>());
    skillSystemGroup.Add(System<SkillTriggerSystem>());
    skillSystemGroup.Add(System<SkillTargetSystem>());
    skillSystemGroup.Add(System<SkillCastSystem>());
    skillSystemGroup.Add(System<SkillActionSystem>());

    auto& buffSystemGroup = Group<BuffSystemGroup>();
    runner.SimulationPhase().Add(buffSystemGroup);
    buffSystemGroup.Add(System<BuffUpdateSystem>());
    buffSystemGroup.Add(System<BuffRemoveSystem>());

    // Must stay behind the skill group: the data-change requests made by skill actions, such as
    // cures and shields, are carried out here in the same frame. Ahead of the skill group, this
    // one would meet them a frame late.
    auto& creatureSystemGroup = Group<CreatureSystemGroup>();
    runner.SimulationPhase().Add(creatureSystemGroup);
    creatureSystemGroup.Add(System<Creature_CollisionDamageCD>());
    creatureSystemGroup.Add(System<Creature_DashFollowLine>());
    creatureSystemGroup.Add(System<CreatureColor>());
    creatureSystemGroup.Add(System<Creature_DashUpdate>());
    creatureSystemGroup.Add(System<Creature_CollisionDamage>());
    creatureSystemGroup.Add(System<Creature_ForceTarget>());
    creatureSystemGroup.Add(System<Creature_DisableHurt>());
    creatureSystemGroup.Add(System<Creature_Shield>());
    creatureSystemGroup.Add(System<Creature_RepelCd>());
    creatureSystemGroup.Add(System<Creature_ShareHp>());
    creatureSystemGroup.Add(System<Creature_DashStart>());
    creatureSystemGroup.Add(System<Creature_OnHit>());
    creatureSystemGroup.Add(System<Creature_RepelStart>());
    creatureSystemGroup.Add(System<Creature_DamageNumber>());
    // Belongs to the creature group despite its name, and precedes Creature_DataProcess, so a
    // monster set up here comes before this frame's data changes are worked off. Moving it to the
    // monster group would turn that order round.
    creatureSystemGroup.Add(System<MonsterInitialSystem>());
    creatureSystemGroup.Add(System<Creature_DataProcess>());
    // Follows Creature_DataProcess, so a size change requested by ChangeScale has been processed
    // before the scale is synced.
    creatureSystemGroup.Add(System<Creature_ScaleSync>());
    creatureSystemGroup.Add(System<Creature_DisableMove>());
    creatureSystemGroup.Add(System<Creature_RepelPosition>());
    creatureSystemGroup.Add(System<Creature_Freeze>());
    creatureSystemGroup.Add(System<Creature_DataSync>());
    creatureSystemGroup.Add(System<Creature_BuffIntervalAddBuff>());
    creatureSystemGroup.Add(System<Creature_Absorb>());
    creatureSystemGroup.Add(System<Creature_Revive>());
    creatureSystemGroup.Add(System<Creature_DotDamage>());
    creatureSystemGroup.Add(System<Creature_ShootBullet>());
    creatureSystemGroup.Add(System<Creature_ElementBuff>());

    // InputSystem stands ahead of PlayerMoveSystem, which lets movement use this frame's input.
    // Hits come before both, and the dead check follows them.
    auto& playerSystemGroup = Group<PlayerSystemGroup>();
    runner.SimulationPhase().Add(playerSystemGroup);
    playerSystemGroup.Add(System<PlayerHitSystem>());
    playerSystemGroup.Add(System<InputSystem>());
    playerSystemGroup.Add(System<PlayerMoveSystem>());
    playerSystemGroup.Add(System<PlayerDeadSystem>());
    playerSystemGroup.Add(System<PlayerPickupSystem>());
    playerSystemGroup.Add(System<PlayerPickupMagnetSystem>());
    playerSystemGroup.Add(System<PlayerPickupSkillSystem>());
    playerSystemGroup.Add(System<PlayerDpsCalcSystem>());

    // Runs after the creature group, so its hit, move and death systems work on creature data
    // already updated this frame. MonsterDestroySystem is last, leaving the other monster systems
    // their turn before it.
    auto& monsterSystemGroup = Group<MonsterSystemGroup>();
    runner.SimulationPhase().Add(monsterSystemGroup);
    monsterSystemGroup.Add(System<ServantAlphaSystem>());
    monsterSystemGroup.Add(System<MonsterBornSystem>());
    monsterSystemGroup.Add(System<MonsterHatredSystem>());
    monsterSystemGroup.Add(System<MonsterShadowSystem>());
    monsterSystemGroup.Add(System<MonsterHitUpdateSystem>());
    monsterSystemGroup.Add(System<MonsterHitSystem>());
    monsterSystemGroup.Add(System<MonsterHudSyncSystem>());
    monsterSystemGroup.Add(System<MonsterMoveSystem>());
    monsterSystemGroup.Add(System<MonsterDie_Delay>());
    monsterSystemGroup.Add(System<MonsterTeleportSystem>());
    monsterSystemGroup.Add(System<MonsterDeadSystem>());
    monsterSystemGroup.Add(System<MonsterDestroySystem>());

    auto& dropItemSystemGroup = Group<DropItemSystemGroup>();
    runner.SimulationPhase().Add(dropItemSystemGroup);
    dropItemSystemGroup.Add(System<DropItemPickupSystem>());
    dropItemSystemGroup.Add(System<DropItemBornSystem>());
    dropItemSystemGroup.Add(System<DropItemFlySystem>());

    auto& effectSystemGroup = Group<EffectSystemGroup>();
    runner.SimulationPhase().Add(effectSystemGroup);
    effectSystemGroup.Add(System<Effect_DelayDestroy>());
    effectSystemGroup.Add(System<EffectDestroyWithEntitySystem>());
    effectSystemGroup.Add(System<Effect_UpdateFrame>());

    auto& animationSystemGroup = Group<AnimationSystemGroup>();
    runner.SimulationPhase().Add(animationSystemGroup);
    animationSystemGroup.Add(System<AnimationScaleSystem>());
    animationSystemGroup.Add(System<AnimationDamageNumber>());
    animationSystemGroup.Add(System<AnimationStretchSystem>());
    animationSystemGroup.Add(System<AnimationFollowSystem>());
    animationSystemGroup.Add(System<AnimationRotateSystem>());
    animationSystemGroup.Add(System<AnimationTailSystem>());
    animationSystemGroup.Add(System<AnimationMoveSystem>());

    // The engine's late group is attached first and filled afterwards, like the battle's own
    // groups. It follows every other simulation group, so its members see the finished state of
    // the frame.
    runner.SimulationPhase().Add(*steps.LateSimulation);
    auto& lateSystemGroup = Group<LateSystemGroup>();
    steps.LateSimulation->Add(lateSystemGroup);
    lateSystemGroup.Add(System<XChildSync>());
    lateSystemGroup.Add(System<UILearnSkillSystem>());
    lateSystemGroup.Add(System<UISystem>());
    lateSystemGroup.Add(System<Effect_DestroyByUid>());
    lateSystemGroup.Add(System<BulletDestroySystem>());
    lateSystemGroup.Add(System<Creature_ChildrenSync>());

    steps.LateSimulation->Add(*steps.PhysicsDebugDisplay);
    // The two destroy systems come last in the late group, after the UI and child syncing, so
    // those still run before anything is removed here. HybridDestroySystem goes first, while the
    // entities that EntityDestroySystem handles have yet to be dealt with.
    steps.LateSimulation->Add(System<HybridDestroySystem>());
    steps.LateSimulation->Add(System<EntityDestroySystem>());

    // Has to stay the final entry of the phase, behind the late group, so that commands recorded
    // for it by any simulation system of this frame are included.
    runner.SimulationPhase().Add(*steps.EndSimulationCommands);

    runner.PresentationPhase().Add(*steps.EntityRendering);

    // The callback belongs to the caller and may be a temporary that dies after this call, so its
    // address must not be kept. From here on System must not be called, as it would dereference
    // null.
    Replace_ = nullptr;
}

// Searches by the name each object reports, not by the slot it fills: a replacement with a
// different name is found only under its own. The first match wins, and systems go before groups.
// Engine steps are not in either list, so asking for one gives null, as does any unknown name. The
// caller gets a plain pointer and must check it.
SystemBase* BattleFrame::Find(std::string_view name) const {
    for (SystemBase* s : Systems_)
        if (s->Name() == name) return s;
    // Reached only when no system has the name. "AnimationSystemGroup", for example, normally
    // falls through the first loop and matches here, since that group passes this very text to its
    // base constructor.
    for (SystemGroup* g : Groups_)
        if (g->Name() == name) return g;
    return nullptr;
}

}  // namespace battle
