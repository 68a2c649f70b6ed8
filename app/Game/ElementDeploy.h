// An element and how it meets the others.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/EElement.h"

namespace app {

// Holds one row of the "Element" table, keyed by the enum and not by a number. The second template
// argument makes GetDeploy take an EElement, as in GetDeploy(EElement::Ice); it must stay the type
// of id. The effective and suppressed elements each sit beside their own damage factor.
struct ElementDeploy : DeployAccess<ElementDeploy, EElement> {
    static constexpr std::string_view TableName = "Element";

    EElement id{};
    std::string name;
    int32_t buffId = 0;
    int32_t needLayer = 0;
    int32_t advBuffId = 0;
    bool cleanBasicBuff = false;
    bool allowOverlap = false;
    EElement effectiveElement{};
    float effectiveDamageFactor = 0;
    EElement suppressedElementId{};
    float suppressedDamageFactor = 0;

    REFLECT_DERIVED(ElementDeploy, BaseDeploy, id, name, buffId, needLayer, advBuffId, cleanBasicBuff,
        allowOverlap, effectiveElement, effectiveDamageFactor, suppressedElementId, suppressedDamageFactor)
};

// Made once, in ElementDeploy.cpp.
extern template const RecordClass& RecordClass::Of<ElementDeploy>();

}  // namespace app
