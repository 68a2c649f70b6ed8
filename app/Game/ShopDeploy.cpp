/*
 * Instantiates the shop record class and narrows the shop table to rows meant for the running
 * platform.
 */
#include "app/Game/ShopDeploy.h"

#include "app/Game/XPlatform.h"

namespace app {

template const RecordClass& RecordClass::Of<ShopDeploy>();

bool ShopDeploy::MatchPlatform() const {
    // A value other than 0, 1 or 2 matches nowhere, so GetTableList leaves that row out.
    return Platform == 0 || (XPlatform::Platform == EPlatform::Android && Platform == 1) ||
           (XPlatform::Platform == EPlatform::Ios && Platform == 2);
}

std::vector<std::shared_ptr<const ShopDeploy>> ShopDeploy::GetTableList() {
    std::vector<std::shared_ptr<const ShopDeploy>> rows;
    for (auto row : GetTable())
        if (row && row->MatchPlatform()) rows.push_back(std::move(row));
    return rows;
}

}  // namespace app
