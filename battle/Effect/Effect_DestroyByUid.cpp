#include "battle/Effect/Effect_DestroyByUid.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Effect_DestroyByUid::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
