/*
 * Explicitly instantiates RecordClass::Of for BuffDeploy, so this object file holds its
 * definition.
 */
#include "app/Game/BuffDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<BuffDeploy>();

}  // namespace app
