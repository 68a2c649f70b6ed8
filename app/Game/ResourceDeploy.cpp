/*
 * Anchors RecordClass::Of<ResourceDeploy> in this unit, matching the header's extern declaration.
 */
#include "app/Game/ResourceDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<ResourceDeploy>();

}  // namespace app
