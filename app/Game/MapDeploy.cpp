/*
 * Supplies the one RecordClass::Of<MapDeploy> instantiation that other units link against.
 */
#include "app/Game/MapDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<MapDeploy>();

}  // namespace app
