#include "battle/Skill/SkillActionSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void SkillActionSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
