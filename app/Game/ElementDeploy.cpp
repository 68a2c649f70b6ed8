/*
 * Gives ElementDeploy's RecordClass::Of its one definition for the linker.
 */
#include "app/Game/ElementDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<ElementDeploy>();

}  // namespace app
