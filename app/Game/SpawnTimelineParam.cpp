/*
 * Provides the one RecordClass::Of instantiation that the header's users share.
 */
#include "app/Game/SpawnTimelineParam.h"

namespace app {

template const RecordClass& RecordClass::Of<SpawnTimelineParam>();

}  // namespace app
