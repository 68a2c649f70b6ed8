/*
 * Links table names to the record classes that read them, through one list built on first use.
 * FindRecordClass searches it by class name. RecordClassForTable searches it by table name, then
 * falls back to the folder prefix and, for spawn folders, to the names held in the mission rows,
 * so that last step needs the mission table.
 */
#include "app/Game/RecordCatalogue.h"

#include "app/Game/BuffDeploy.h"
#include "app/Game/BulletBehaviourDeploy.h"
#include "app/Game/BulletDeploy.h"
#include "app/Game/CharacterDeploy.h"
#include "app/Game/DropItemDeploy.h"
#include "app/Game/ElementDeploy.h"
#include "app/Game/HitEffectDeploy.h"
#include "app/Game/LevelDeploy.h"
#include "app/Game/MapDeploy.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/MonsterDeploy.h"
#include "app/Game/MonsterSpawnDeploy.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Game/ServantChatDeploy.h"
#include "app/Game/ServantDeploy.h"
#include "app/Game/ShopDeploy.h"
#include "app/Game/SkillDeploy.h"
#include "app/Game/SkillSelectDeploy.h"
#include "app/Game/SoundDeploy.h"
#include "app/Game/SpawnTemplateDeploy.h"
#include "app/Game/SpawnTimelineDeploy.h"
#include "app/Game/SpawnTimelineParam.h"
#include "app/Game/StartTipsDeploy.h"
#include "app/Game/WeaponCharDeploy.h"

namespace app {

const std::vector<CatalogueEntry>& RecordCatalogue() {
    // A function-local static is built once, on the first call, and later calls share it. An empty
    // name marks a class whose tables have no fixed name.
    static const std::vector<CatalogueEntry> entries = {
        {"Sound", RecordClass::Of<SoundDeploy>()},
        {"Mission", RecordClass::Of<MissionDeploy>()},
        {"", RecordClass::Of<MapDeploy>()},
        {"Monster", RecordClass::Of<MonsterDeploy>()},
        {"DropItem", RecordClass::Of<DropItemDeploy>()},
        {"BulletBehaviour", RecordClass::Of<BulletBehaviourDeploy>()},
        {"Bullet", RecordClass::Of<BulletDeploy>()},
        {"Character", RecordClass::Of<CharacterDeploy>()},
        {"MonsterSpawn/TimelineParams", RecordClass::Of<SpawnTimelineParam>()},
        {"", RecordClass::Of<SpawnTimelineDeploy>()},
        {"MonsterSpawn/Template", RecordClass::Of<SpawnTemplateDeploy>()},
        {"", RecordClass::Of<MonsterSpawnDeploy>()},
        {"Resource", RecordClass::Of<ResourceDeploy>()},
        {"Buff", RecordClass::Of<BuffDeploy>()},
        {"Shop", RecordClass::Of<ShopDeploy>()},
        {"Skill", RecordClass::Of<SkillDeploy>()},
        {"Servant/Servant", RecordClass::Of<ServantDeploy>()},
        {"Element", RecordClass::Of<ElementDeploy>()},
        {"SkillSelect", RecordClass::Of<SkillSelectDeploy>()},
        {"HitEffect", RecordClass::Of<HitEffectDeploy>()},
        {"Level", RecordClass::Of<LevelDeploy>()},
        {"Servant/ServantChat", RecordClass::Of<ServantChatDeploy>()},
        {"Equip/WeaponChar", RecordClass::Of<WeaponCharDeploy>()},
        {"StartTips", RecordClass::Of<StartTipsDeploy>()},
    };
    return entries;
}

const RecordClass* FindRecordClass(std::string_view className) {
    // An entry holds a reference, so the returned pointer addresses the class object itself and
    // not the list entry.
    for (const auto& e : RecordCatalogue())
        if (e.Class.Name == className) return &e.Class;
    return nullptr;
}

const RecordClass* RecordClassForTable(std::string_view tableName) {
    // Fixed names go first, so "MonsterSpawn/Template" resolves here and does not reach the
    // mission search. The empty check keeps an empty argument from matching the entries without a
    // fixed name.
    for (const auto& e : RecordCatalogue())
        if (!e.TableName.empty() && e.TableName == tableName) return &e.Class;
    // The prefix alone decides; whether a mission names the table or the table exists is not
    // checked.
    if (tableName.starts_with("Map/")) return &RecordClass::Of<MapDeploy>();
    if (tableName.starts_with("MonsterSpawn/")) {
        // 13 is the length of "MonsterSpawn/", so the rest can be compared with the bare names in
        // the mission rows.
        const std::string_view rest = tableName.substr(13);
        for (const auto& mission : MissionDeploy::GetDeployList()) {
            // Within a mission the spawn name is compared before the timeline name, so a name used
            // for both yields the spawn class. The first mission that matches ends the search.
            if (!mission->SpawnTab.empty() && mission->SpawnTab == rest) return &RecordClass::Of<MonsterSpawnDeploy>();
            if (!mission->SpawnTimeline.empty() && mission->SpawnTimeline == rest)
                return &RecordClass::Of<SpawnTimelineDeploy>();
        }
    }
    return nullptr;
}

}  // namespace app
