/*
 * Finishes heroes that carry the set-up tag. A local hero gets his skills, his own damage row, the
 * mission's starting drops and his weapon skills; any hero gets a view, or a plain matrix if no
 * model loads. Changes to the hero are mostly recorded in a command buffer per hero and played
 * back at the end of his turn, while drops and view components are written at once.
 */
#include "battle/Player/PlayerInitialSystem.h"

#include <vector>

#include "app/Debug/Dbg.h"
#include "app/Game/CharacterDeploy.h"
#include "app/Game/FightData.h"
#include "app/Resource/XResource.h"
#include "app/Game/SkillSelectDeploy.h"
#include "app/Game/WeaponCharDeploy.h"
#include "app/Utility/MathHelper.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridInitTag.h"
#include "battle/Hybrid/ViewPostMatrix.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "battle/Player/PlayerInitTag.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/Player/PlayerWeaponProperties.h"
#include "battle/rules/SkillHelper.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/SceneObject.h"

namespace battle {

using platform::ecs::Entity;

namespace {

// Without a row, or with a weapon below 1, both skill ids stay 0 and only the character id is
// filled in.
PlayerWeaponProperties WeaponOf(int32_t characterId) {
    PlayerWeaponProperties weapon{characterId, 0, 0};
    const auto row = app::WeaponCharDeploy::GetDeploy(characterId);
    if (!row || row->weapon < 1) return weapon;
    weapon.NormalWeaponSkillId = app::SkillSelectDeploy::GetNormalSkillByWeapon(row->weapon);
    weapon.UltimateWeaponSkillId = app::SkillSelectDeploy::GetUltimateSkillByWeapon(row->weapon);
    return weapon;
}

// One item that no creature dropped. The last argument travels as the item's first dynamic
// parameter: the experience of an orb, 0 for the gold box.
DropItemCreateBuffer StartDrop(int32_t itemId, platform::engine::float3 pos, int32_t param1) {
    DropItemCreateBuffer drop;
    drop.DropItemId = itemId;
    drop.FromCreatureType = app::ECreatureType::None;
    drop.Pos = pos;
    drop.Count = 1;
    drop.AvoidObstacle = false;
    drop.RandomRange = PlayerInitialSystem::DropScatter;
    drop.DynamicParam1 = param1;
    return drop;
}

}  // namespace

// Adds components to the world directly, not through the command buffer, so pointers into
// component data taken before the call may no longer hold after it. Both paths add a PostMatrix.
void PlayerInitialSystem::AddView(platform::ecs::World& world, Entity hero, int32_t characterId) {
    const auto row = app::CharacterDeploy::GetDeploy(characterId);
    platform::engine::SceneObject* view = row ? app::XResource::LoadGameObject(row->Model) : nullptr;
    if (view == nullptr) {
        // Without a view the hero still plays, drawn by nothing.
        app::Dbg::LogError("character {0}: no model at \"{1}\", the hero has no view", characterId,
                           row ? row->Model : std::string());
        world.AddComponent(hero, platform::ecs::PostMatrix{platform::engine::float4x4::identity()});
        return;
    }
    // A view is loaded only when the row was found, so the row needs no check of its own here.
    world.AddComponent(hero, HybridInitTag{platform::engine::RefTo(view), row->Scale, HybridType::Player, row->id,
                                           false});
    world.AddComponent(hero, platform::ecs::PostMatrix{ViewPostMatrix(*view)});
}

void PlayerInitialSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

void PlayerInitialSystem::OnUpdate() {
    auto& world = GetWorld();
    // There is no pause test after this, so a hero is set up even while the battle is paused.
    if (world.LiveCount<PlayerInitTag>() == 0) return;
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;

    // The heroes are gathered first because the loop below adds and removes components, which must
    // not happen while the query is being walked.
    std::vector<Entity> heroes;
    world.Query<const PlayerInitTag, const PlayerProperties, const CreatureProperties,
                const platform::ecs::EntityTransform>()
        .ForEach([&](Entity e, const PlayerInitTag&, const PlayerProperties&, const CreatureProperties&,
                     const platform::ecs::EntityTransform&) { heroes.push_back(e); });

    for (const Entity hero : heroes) {
        // The previous hero's structural changes may have moved what the aspect points at.
        global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
        if (!global) return;
        // The tag, attack and position are copies, so they stay valid through the structural
        // changes made further down.
        const PlayerInitTag init = world.GetComponent<PlayerInitTag>(hero);
        const AtkValue atk = world.GetComponent<CreatureProperties>(hero).AtkValue;
        const platform::engine::float3 pos = world.GetComponent<platform::ecs::EntityTransform>(hero).Position;

        platform::ecs::CommandBuffer cmd(world);
        // Removing the tag is what makes the set-up run once per hero.
        cmd.RemoveComponent<PlayerInitTag>(hero);
        if (init.IsLocalPlayer) {
            for (const int32_t skillId : app::FightData::PlayerSkills)
                SkillHelper::AddSkill(global->Entity, hero, skillId, atk, pos, cmd);
            // The hero's own row starts at zero damage, with the present battle time as its start.
            cmd.AppendToBuffer(hero, LocalPlayerDpsBuffer{0, 0, global->Time()});

            const app::MissionParams mission = global->MissionParams();
            // Orbs are never split, so the amount is rounded up. If an orb held 10, a start value
            // of 25 would count down 25, 15, 5 and give three orbs worth 30; 0 or less gives none.
            for (int32_t rest = mission.StartDropExp; rest >= 1; rest -= ExpPerOrb) {
                const auto at = app::MathHelper::RandomRangePos(*global->Random, pos, OrbRingMin, OrbRingMax);
                global->DropItemCreateBuffer.Add(StartDrop(ExpOrbItemId, at, ExpPerOrb));
                // The total grows by what the orbs really carry, which can exceed the mission's
                // start value.
                global->SetTotalDropExp(global->TotalDropExp() + ExpPerOrb);
            }
            if (mission.StartGoldBox) {
                const auto at =
                    app::MathHelper::RandomRangePos(*global->Random, pos, GoldBoxRingMin, GoldBoxRingMax);
                global->DropItemCreateBuffer.Add(StartDrop(GoldBoxItemId, at, 0));
            }
            cmd.SetComponent(hero, WeaponOf(init.CharacterId));
        }
        // Comes after the last use of the global aspect, since the components added here may move
        // what it points at.
        AddView(world, hero, init.CharacterId);
        cmd.Playback();
    }
}

}  // namespace battle
