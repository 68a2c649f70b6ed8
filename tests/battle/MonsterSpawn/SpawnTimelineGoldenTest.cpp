/*
 * Plays one battle's spawn timeline from fixture tables and compares a text dump of the result
 * with a stored file. PlayGolden puts the tables and the monsters to restore into process-wide
 * state, boots a battle, steps it until the timeline is built and writes totals, drops and records
 * out as lines. That state is set before the boot and cleared once the text is complete, so the
 * second playback in the test starts from the same inputs as the first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "app/Game/FightData.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Global/MissionDropItems.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/engine/EngineRandom.h"
#include "tests/battle/BootedBattle.h"

namespace battle {
namespace {

using platform::ecs::Entity;

std::string GoldenDir() { return std::string(GAME_FIXTURES_DIR) + "/battle/timeline_golden"; }

// A file that cannot be opened gives an empty string and no error, so a missing expected file
// shows up as a failed comparison. Binary mode keeps line ends as stored: the dump ends its lines
// with a bare \n, and the expected file must do the same.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every record, the totals and the drop order of a timeline with every template kind, rows with
// both wave forms and restored monsters, on a map limited in width only.
std::string PlayGolden() {
    test::BootedBattle b;
    const std::pair<const char*, const char*> tables[] = {
        {"Mission", "Mission.tab"},
        {"Monster", "Monster.tab"},
        {"MonsterSpawn/Pool", "Pool.tab"},
        {"MonsterSpawn/Template", "Template.tab"},
        {"MonsterSpawn/Golden", "Golden.tab"},
        {"MonsterSpawn/TimelineParams", "TimelineParams.tab"},
    };
    for (const auto& [name, file] : tables)
        app::TableDatabase::SetHotTableText(name, ReadFile(GoldenDir() + "/" + file));
    // Both caches go after the new texts are in place, or a table or JSON form parsed for an
    // earlier battle could be used in their stead.
    app::TableDatabase::ClearCache();
    app::TableJson::Clear();
    // Each entry is id, count and type: two small monsters and one boss, which come back as three
    // records of their own.
    app::FightData::MonsterList = {{1001, 2, app::ECreatureType::Small}, {1002, 1, app::ECreatureType::Boss}};
    b.Boot();
    // Stops at the first frame that has the timeline, so the records are dumped soon after they
    // are built. The bound of 80 frames keeps a timeline that never gets built from hanging the
    // test; the dump then starts with "SpawnInited false" and the comparison fails.
    for (int i = 0; i < 80 && !b.Global().SpawnInited(); ++i) b.Frames(1);

    std::string out;
    GlobalAspect g = b.Global();
    out += fmt::format("SpawnInited {} TotalBossCount {}\n", g.SpawnInited(), g.TotalBossCount());
    for (const NormalDropItems& d : g.NormalDropItems) out += fmt::format("normal drop {} at {}\n", d.Value, d.Index);
    for (const BossDropItems& d : g.BossDropItems) out += fmt::format("boss drop {} at {}\n", d.Value, d.Index);
    // Records are written in the order the query visits them, without sorting, so a change in that
    // order also changes the text.
    b.World().Query<const SpawnMonsterProperties>().ForEach([&](Entity, const SpawnMonsterProperties& r) {
        // Enums are written as their numbers, so renumbering one changes the dump. The line stays
        // open here: the switch adds the part that belongs to the record's mode, and the line end
        // follows after it.
        out += fmt::format("record {} mode {} type {} start {} ids [{}] hp {} atk {} speed {} exp {}/{} gold {}/{} "
                           "timeline {} move {} mass {} left {} force ({},{})",
                           r.Id, static_cast<int>(r.Mode), static_cast<int>(r.MonsterType), r.StartTime,
                           fmt::join(r.MonsterId, ","), r.Hp, r.Atk, r.SpeedFac, r.ExpDropProb, r.ExpFactor,
                           r.GoldDropProb, r.GoldFactor, r.TimelineId, static_cast<int>(r.MoveConfig.MoveMode),
                           r.Mass, r.MoveLeft, r.ForceBornPos.x, r.ForceBornPos.y);
        switch (r.Mode) {
            case app::ESpawnMode::RandomPoint:
            case app::ESpawnMode::RandomPointGroup: {
                const SpawnMonsterPoint& p = r.PointData;
                out += fmt::format(" point shape {} n {} {}x{} range {} every {} dist {} over {} ready {}",
                                   static_cast<int>(p.Shape), p.TotalCount, p.Width, p.Height, p.RandomRange,
                                   p.TimeInterval, p.DistInterval, p.OverDist, r.ReadyCount);
                break;
            }
            case app::ESpawnMode::Formation: {
                const SpawnMonsterFormation& f = r.FormationData;
                out += fmt::format(" formation shape {} split {} {}x{} life {} depends {}", static_cast<int>(f.Shape),
                                   f.SplitInterval, f.Width, f.Height, f.DelayDestroy, f.DependSpawnId);
                break;
            }
            case app::ESpawnMode::Linear: {
                const SpawnLinear& l = r.LinearData;
                out += fmt::format(" linear shape {} {}x{} over {} sec {} waves {} per wave {}",
                                   static_cast<int>(l.Shape), l.Width, l.Height, l.OverDist, l.TotalSec,
                                   l.WaveCount, l.StartCount);
                break;
            }
            case app::ESpawnMode::UINotice: out += fmt::format(" notice {}", static_cast<int>(r.NoticeId)); break;
            case app::ESpawnMode::FovChange: out += fmt::format(" fov {}", r.CameraFov); break;
            default: break;
        }
        out += "\n";
    });
    // These are statics that outlive the battle; left filled, they would hand the restored
    // monsters and the golden tables to the next test in the process.
    app::FightData::MonsterList.clear();
    app::TableJson::Clear();
    app::TableDatabase::ClearTextCache();
    app::TableDatabase::ClearCache();
    return out;
}

TEST(SpawnTimelineGolden, OnePlaybackGivesTheExpectedRecordsTotalsAndDropOrder) {
    const std::string expectedPath = GoldenDir() + "/expected.txt";
    const std::string got = PlayGolden();
    // The expected file is written by hand from the timeline rules, never from this program: a
    // difference is a finding to read, not a file to regenerate.
    EXPECT_EQ(got, ReadFile(expectedPath));
    // Played twice, the same battle gives the same timeline.
    EXPECT_EQ(got, PlayGolden());
}

}  // namespace
}  // namespace battle
