/*
 * Instantiates RecordClass::Of for HitEffectDeploy, which its header's extern declaration leaves
 * to this unit.
 */
#include "app/Game/HitEffectDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<HitEffectDeploy>();

}  // namespace app
