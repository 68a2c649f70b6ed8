#include "battle/Skill/SkillTriggerSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void SkillTriggerSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
