/*
 * Provides the RecordClass::Of<ServantDeploy> instantiation that the header declares extern.
 */
#include "app/Game/ServantDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<ServantDeploy>();

}  // namespace app
