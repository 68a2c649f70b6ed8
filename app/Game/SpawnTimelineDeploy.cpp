/*
 * Holds the RecordClass::Of instantiation that the header only declares as extern.
 */
#include "app/Game/SpawnTimelineDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<SpawnTimelineDeploy>();

}  // namespace app
