/*
 * Emits the RecordClass::Of function that the header's extern declaration needs to link.
 */
#include "app/Game/BulletBehaviourDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<BulletBehaviourDeploy>();

}  // namespace app
