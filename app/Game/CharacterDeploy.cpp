/*
 * Provides the CharacterDeploy instantiation that including files expect to link against.
 */
#include "app/Game/CharacterDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<CharacterDeploy>();

}  // namespace app
