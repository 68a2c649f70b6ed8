// A shop item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/EPayType.h"
#include "app/Game/EShopItemType.h"

namespace app {

struct ShopDeploy : DeployAccess<ShopDeploy> {
    static constexpr std::string_view TableName = "Shop";

    int32_t id = 0;
    std::string Name;
    std::string Desc;
    std::string Icon;
    EPayType PayType{};
    std::string ProductId;
    int32_t Platform = 0;
    int32_t FirstMultiple = 0;
    int32_t GoldPrice = 0;
    EShopItemType ItemType{};
    int32_t Param1 = 0;
    int32_t AdCount = 0;

    // True for every platform (0), or Android only (1) on Android, or iOS only (2) on iOS.
    bool MatchPlatform() const;
    // The rows, in table order, that MatchPlatform.
    static std::vector<std::shared_ptr<const ShopDeploy>> GetTableList();

    REFLECT_DERIVED(ShopDeploy, BaseDeploy, id, Name, Desc, Icon, PayType, ProductId, Platform, FirstMultiple,
        GoldPrice, ItemType, Param1, AdCount)
};

// Made once, in ShopDeploy.cpp.
extern template const RecordClass& RecordClass::Of<ShopDeploy>();

}  // namespace app
