/*
 * Instantiates the chat line record class and filters its table by servant and type.
 */
#include "app/Game/ServantChatDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<ServantChatDeploy>();

std::vector<std::shared_ptr<const ServantChatDeploy>> ServantChatDeploy::GetListByType(int32_t servantId,
                                                                                       int32_t type) {
    std::vector<std::shared_ptr<const ServantChatDeploy>> rows;
    // Scans the whole table on each call; no match gives an empty list.
    for (auto row : GetTable())
        if (row && row->servantId == servantId && row->type == type) rows.push_back(std::move(row));
    return rows;
}

}  // namespace app
