#include "battle/Common/XChildSync.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void XChildSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
