/*
 * Emits RecordClass::Of<SkillDeploy> once, for every unit including the header.
 */
#include "app/Game/SkillDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<SkillDeploy>();

}  // namespace app
