// A line a servant may say.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct ServantChatDeploy : TableAccess<ServantChatDeploy> {
    static constexpr std::string_view TableName = "Servant/ServantChat";

    int32_t id = 0;
    int32_t servantId = 0;
    int32_t type = 0;
    float time = 0;
    float prob = 0;
    std::string chat;

    // Every row, in table order, of the servant and chat type.
    static std::vector<std::shared_ptr<const ServantChatDeploy>> GetListByType(int32_t servantId, int32_t type);

    REFLECT_DERIVED(ServantChatDeploy, BaseDeploy, id, servantId, type, time, prob, chat)
};

// Made once, in ServantChatDeploy.cpp.
extern template const RecordClass& RecordClass::Of<ServantChatDeploy>();

}  // namespace app
