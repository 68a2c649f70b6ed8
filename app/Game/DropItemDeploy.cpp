/*
 * Defines RecordClass::Of for drop items, which the header leaves extern.
 */
#include "app/Game/DropItemDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<DropItemDeploy>();

}  // namespace app
