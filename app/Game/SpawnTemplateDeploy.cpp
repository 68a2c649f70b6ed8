/*
 * Gives the header's extern template declaration its single definition to link to.
 */
#include "app/Game/SpawnTemplateDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<SpawnTemplateDeploy>();

}  // namespace app
