#include "battle/Skill/SkillOtherSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void SkillOtherSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
