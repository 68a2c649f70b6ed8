// A booted battle in which the real spawner makes the hero: character 1 of the boot tables, the
// map marked ready by hand before frame 2.
#pragma once

#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Game/FightData.h"
#include "battle/Map/MapProperties.h"
#include "platform/engine/InputState.h"
#include "tests/battle/BootedBattle.h"

namespace battle::test {

class MapSetUpStandIn : public platform::ecs::SystemBase {
public:
    MapSetUpStandIn() : SystemBase("MapInitialSystem") {}
};

struct HeroWorld : BootedBattle {
    // The map set-up stays out: each test says when the map is ready. `replace` may put further
    // stand-ins in other slots.
    explicit HeroWorld(const BattleFrame::Replacement& replace = {})
        : BootedBattle(
              1,
              [replace](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
                  if (replace)
                      if (platform::ecs::SystemBase* s = replace(w, name)) return s;
                  if (name == "MapInitialSystem") return &w.CreateSystem<MapSetUpStandIn>();
                  return nullptr;
              },
              true) {
        app::FightData::CharacterId = 1;
        World().SetResource(&Keys);
    }
    ~HeroWorld() {
        app::FightData::PlayerSkills.clear();
        app::FightData::Params = {};
        app::FightData::PlayerProps = {};
        app::VirtualMoveJoystick::Mode = EMoveJoyMode::None;
        app::VirtualMoveJoystick::Direction = {0, 0};
        app::VirtualMoveJoystick::Percent = 0;
    }
    HeroWorld(const HeroWorld&) = delete;
    HeroWorld& operator=(const HeroWorld&) = delete;

    // Frame 1, the map, then frame 2, in which the hero is made.
    void Spawn() {
        Frames(1);
        World().CreateEntity(MapProperties{20, 3, 3});
        Frames(1);
        Hero = World().GetSingletonEntity<LocalPlayerTag>();
    }

    // The engine's input as the battle reads it; the tests hold keys down here.
    platform::engine::InputState Keys;
};

}  // namespace battle::test
