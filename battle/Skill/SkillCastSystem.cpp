#include "battle/Skill/SkillCastSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void SkillCastSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
