/*
 * Defines the record class accessor that the header promises through extern template.
 */
#include "app/Game/StartTipsDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<StartTipsDeploy>();

}  // namespace app
