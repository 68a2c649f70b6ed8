#include "battle/Skill/SkillTargetSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void SkillTargetSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
