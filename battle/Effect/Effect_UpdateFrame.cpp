#include "battle/Effect/Effect_UpdateFrame.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Effect_UpdateFrame::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
