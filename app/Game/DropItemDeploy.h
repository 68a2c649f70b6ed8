// An item a monster or the map drops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/EDropItemAction.h"

namespace app {

// Holds one row of the "DropItem" table: how the item looks and flies, and what picking it up
// does. Action chooses the effect and Param1 to Param4 are its arguments, so read Action first. It
// starts as None.
struct DropItemDeploy : DeployAccess<DropItemDeploy> {
    static constexpr std::string_view TableName = "DropItem";

    int32_t id = 0;
    std::string Name;
    std::string Desc;
    std::string Icon;
    int32_t ResourceId = 0;
    float Scale = 0;
    float Speed = 0;
    float Acceleration = 0;
    int32_t PickSound = 0;
    float DestroyDelay = 0;
    bool CanMagnet = false;
    bool AutoFly = false;
    bool EndFly = false;
    EDropItemAction Action{};
    // The arguments are doubles so that one column can carry a fraction or a whole number; a
    // double holds any int32_t exactly.
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
    bool NeedsTranslation = false;
    int32_t InMapLevel = 0;
    bool LuckyBuff = false;
    bool ShowRandomInMap = false;

    REFLECT_DERIVED(DropItemDeploy, BaseDeploy, id, Name, Desc, Icon, ResourceId, Scale, Speed, Acceleration,
        PickSound, DestroyDelay, CanMagnet, AutoFly, EndFly, Action, Param1, Param2, Param3, Param4,
        NeedsTranslation, InMapLevel, LuckyBuff, ShowRandomInMap)
};

// Made once, in DropItemDeploy.cpp.
extern template const RecordClass& RecordClass::Of<DropItemDeploy>();

}  // namespace app
