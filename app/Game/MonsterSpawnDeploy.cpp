/*
 * Gives the program its single RecordClass::Of<MonsterSpawnDeploy> instantiation.
 */
#include "app/Game/MonsterSpawnDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<MonsterSpawnDeploy>();

}  // namespace app
