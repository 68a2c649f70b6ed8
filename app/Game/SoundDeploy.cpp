/*
 * Supplies the instantiation of RecordClass::Of that units including the header link against.
 */
#include "app/Game/SoundDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<SoundDeploy>();

}  // namespace app
