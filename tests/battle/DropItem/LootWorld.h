// A booted battle with the real hero (character 1) and the loot rows of these tests in place of the
// boot fixture's: one drop row per action, a pickup radius, level-up effects and two servants. A
// recording sink stands in for the script host; a listener may answer events with commands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/TS/JSEventChannel.h"
#include "battle/DropItem/DropItemBornTag.h"
#include "battle/DropItem/DropItemFlyTag.h"
#include "battle/DropItem/DropItemIdleTag.h"
#include "battle/DropItem/DropItemProperties.h"
#include "battle/Map/MapProperties.h"
#include "battle/UI/UIDataTransfer.h"
#include "tests/battle/BootTables.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "platform/ecs/Transforms.h"

namespace battle::test {

// Ids of the loot rows.
enum LootRow : int32_t {
    ExpOrb = 21,       // experience 5, magnetisable
    GoldCoin = 22,     // gold 3, magnetisable
    Heart = 23,        // heals a fifth, not magnetisable
    Lodestone = 24,    // magnet of radius 50
    SkillBoxRow = 25,
    GoldBoxRow = 26,
    TimedSkill = 27,   // skill 1 for 2 s
    Relic = 28,        // an item for the scripts
    MapMarker = 29,    // a map item, expires after 1 s
    SelfFlying = 30,   // flies at once
    Fading = 31,       // expires after 1 s
};

inline const char* LootDropItemTable() {
    return "id\tResourceId\tScale\tSpeed\tAcceleration\tPickSound\tDestroyDelay\tb_CanMagnet\tb_AutoFly\tb_EndFly"
           "\tAction\tParam1\tParam2\tParam3\tParam4\tInMapLevel\n"
           "21\t0\t1\t12\t30\t4\t0\tTRUE\tfalse\tTRUE\tAddExp\t5\t\t\t\t0\n"
           "22\t0\t1\t12\t30\t0\t0\tTRUE\tfalse\tTRUE\tAddGold\t3\t\t\t\t0\n"
           "23\t0\t1\t12\t30\t0\t0\tfalse\tfalse\tfalse\tAddHp\t0.2\t\t\t\t0\n"
           "24\t0\t1\t12\t30\t0\t0\tfalse\tfalse\tfalse\tMagnet\t50\t\t\t\t0\n"
           "25\t0\t1\t12\t30\t0\t0\tfalse\tfalse\tfalse\tSkillBox\t\t\t\t\t0\n"
           "26\t0\t1\t12\t30\t0\t0\tfalse\tfalse\tfalse\tGoldBox\t\t\t\t\t0\n"
           "27\t0\t1\t12\t30\t0\t0\tfalse\tfalse\tfalse\tCastSkill\t1\t2\t\t\t0\n"
           "28\t0\t1\t12\t30\t0\t0\tfalse\tfalse\tfalse\tAddItem\t\t\t\t\t0\n"
           "29\t0\t1\t12\t30\t0\t1\tfalse\tfalse\tfalse\tNone\t\t\t\t\t1\n"
           "30\t0\t1\t12\t30\t0\t0\tfalse\tTRUE\tfalse\tAddExp\t1\t\t\t\t0\n"
           "31\t0\t1\t12\t30\t0\t1\tfalse\tfalse\tfalse\tAddGold\t1\t\t\t\t0\n";

}

struct LootWorld {
    BattleWorld W;
    BattleScene Scene;
    platform::ecs::Entity Hero;
    std::vector<std::string> Heard;  // "name payload" per event, in arrival order
    // Answers an event, typically by queuing commands; called before the event is recorded.
    std::function<void(const std::string&, const app::JSEventParam&)> Listener;
    bool HearSyncEvents = false;

    explicit LootWorld(const BattleFrame::Replacement& replace = {}) : W(replace) {
        UseBootTables();
        UseBootFightData();
        app::FightData::CharacterId = 1;
        app::TableDatabase::SetHotTableText("DropItem", LootDropItemTable());
        app::TableDatabase::SetHotTableText("Character", "id\tMoveSpeed\tPickupRadius\tUpgradeEffect\tUpgradeSound\n"
                                                         "1\t5\t2\t77\t78\n");
        // 1003 stands still and always drops two experience orbs.
        app::TableDatabase::SetHotTableText("Monster",
                                            "id\tScale\tMoveMode\tMoveParam1\tUpgradeEffectId\tEliteId\tDrop1__s\n"
                                            "1001\t1.5\t1\t2.5\t0\t1002\t\n1002\t1\t0\t0\t0\t0\t\n"
                                            "1003\t1\t0\t0\t0\t0\t[[21,100,2]]\n"
                                            "2001\t1\t0\t3\t91\t0\t\n2002\t1\t0\t3\t92\t0\t\n"
                                            "2003\t1\t0\t4\t93\t0\t\n");
        UIDataTransfer::UIEvents.clear();
        UIDataTransfer::Clear();
        app::JSEventChannel::SetSink([this](const std::string& name, const app::JSEventParam& param) {
            if (Listener) Listener(name, param);
            if (!HearSyncEvents && (name == "onSyncGlobalTime" || name == "onSyncBossStatus")) return;
            Heard.push_back(name + " " + Describe(param));
        });
        Scene = BattleSceneLoader::Load(W.World, W.Engine);
    }
    ~LootWorld() {
        app::JSEventChannel::SetSink({});
        UIDataTransfer::UIEvents.clear();
        UIDataTransfer::Clear();
        app::FightData::ServantProps.clear();
        app::FightData::Params = {};
    }
    LootWorld(const LootWorld&) = delete;
    LootWorld& operator=(const LootWorld&) = delete;

    static std::string Describe(const app::JSEventParam& p) {
        if (std::holds_alternative<std::monostate>(p)) return "-";
        if (const int32_t* v = std::get_if<int32_t>(&p)) return std::to_string(*v);
        const UIEventData_ToTS& r = std::get<UIEventData_ToTS>(p);
        auto n = [](double d) {
            std::string s = std::to_string(d);
            while (!s.empty() && s.back() == '0') s.pop_back();
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        return "{" + n(r.Param1) + " " + n(r.Param2) + " " + n(r.Param3) + " " + n(r.Param4) + "}";
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) W.Runner.RunFrame();
    }
    // Frame 1, the map, frame 2 in which the hero is made, frame 3 in which his start kit is built.
    void Spawn() {
        Frames(1);
        World().CreateEntity(MapProperties{20, 3, 3});
        Frames(1);
        Hero = World().GetSingletonEntity<LocalPlayerTag>();
        Frames(1);
        Heard.clear();
    }
    platform::ecs::World& World() { return W.World; }
    GlobalAspect Global() { return *GlobalAspect::TryGet(W.World, Scene.Global); }
    platform::engine::float3 HeroPos() {
        return World().GetComponent<platform::ecs::EntityTransform>(Hero).Position;
    }
    // A drop request on the global queue, built by the drop factory in the next frame.
    void Drop(int32_t id, platform::engine::float3 pos, int32_t count = 1, int32_t amount = 0) {
        DropItemCreateBuffer r;
        r.DropItemId = id;
        r.Pos = pos;
        r.Count = count;
        r.DynamicParam1 = amount;
        World().GetBuffer<DropItemCreateBuffer>(Scene.Global).Add(r);
    }
    std::vector<platform::ecs::Entity> Items() {
        std::vector<platform::ecs::Entity> out;
        World().Query<const DropItemProperties>().IncludeDisabled().ToEntityArray(out);
        return out;
    }
    bool Is(platform::ecs::Entity item, int state) {  // 0 born, 1 idle, 2 flying
        auto& w = World();
        if (state == 0) return w.IsComponentEnabled<DropItemBornTag>(item);
        if (state == 1) return w.IsComponentEnabled<DropItemIdleTag>(item);
        return w.IsComponentEnabled<DropItemFlyTag>(item);
    }
};

}  // namespace battle::test
