/*
 * Supplies the single definition of RecordClass::Of for bullet rows.
 */
#include "app/Game/BulletDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<BulletDeploy>();

}  // namespace app
