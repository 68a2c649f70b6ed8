/*
 * Instantiates RecordClass::Of for this record, matching the header's extern declaration.
 */
#include "app/Game/WeaponCharDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<WeaponCharDeploy>();

}  // namespace app
