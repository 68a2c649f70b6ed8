// The boot fixture's config tables, put in the table store as replacement texts, and a battle
// world with its frame, clock and templates, loaded from tests/fixtures/battle/boot.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Game/FightData.h"
#include "app/Resource/MaterialDetail.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Hybrid/ViewTemplateReaders.h"
#include "battle/SystemGroups/BattleFrame.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/WorldClock.h"

namespace battle::test {

inline std::string BootFixtureDir() { return std::string(GAME_FIXTURES_DIR) + "/battle/boot"; }

// Every "<name>.tab" below the fixture's Tables folder becomes the text of table "<name>".
inline void UseBootTables() {
    app::TableDatabase::ClearTextCache();
    app::TableDatabase::ClearCache();
    const std::filesystem::path root = BootFixtureDir() + "/Tables";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".tab") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string name = std::filesystem::relative(entry.path(), root).replace_extension().generic_string();
        app::TableDatabase::SetHotTableText(name, text.str());
    }
}

// The fight input of the boot fixture's timeline mission.
inline void UseBootFightData() {
    app::FightData::MissionId = 1;
    app::FightData::CharacterId = 7;
    app::FightData::Params = {};
    app::FightData::PlayerProps = {};
    app::FightData::PlayerProps.Atk = 12;
    app::FightData::MonsterProps = {};
    app::FightData::MonsterProps.Hp = 40;
    app::FightData::PlayerFeatures = {5, 2};
    app::FightData::BossItemDrop = {{11, 3}, {12, 0}};
    app::FightData::NormalItemDrop = {{21, 1}, {22, 2}, {23, 1}, {24, 1}};
    app::FightData::GoldDropCount = 1;
}

// A battle world: the real frame, a headless clock with the default 0.02 s step and the
// fixture's templates.
struct BattleWorld {
    platform::engine::Engine Engine;
    platform::ecs::World World;
    platform::engine::WorldClock Clock;
    platform::ecs::FrameRunner Runner{World};
    std::unique_ptr<BattleFrame> Frame;

    // `replace` puts test systems in the place of named ones (see BattleFrame).
    explicit BattleWorld(const BattleFrame::Replacement& replace = {}) {
        World.SetResource(&Clock);
        Frame = std::make_unique<BattleFrame>(Runner, replace);
        app::MaterialDetail::RegisterTemplateReader(Engine.Templates());
        battle::RegisterViewTemplateReaders(Engine.Templates());
        Engine.Templates().LoadDescriptionFile(BootFixtureDir() + "/Templates.json");
    }
};

}  // namespace battle::test
