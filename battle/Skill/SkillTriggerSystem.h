// The trigger pass: decides from each skill's row and timers, or its queued events, whether the
// skill fires, and leaves one target tag per firing. Sub-skills fire once and expire; finished
// skills re-cast only on new layers. Skipped while paused; monster skills wait out the monster
// freeze, and a master's skills wait out its birth.
#pragma once

#include <cstdint>

#include "app/Utility/RandomSeed.h"
#include "battle/Cache/SkillConfig.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Skill/SkillLookups.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTriggerData.h"
#include "platform/ecs/System.h"

namespace battle {

class SkillTriggerSystem : public platform::ecs::SystemBase {
public:
    using Entity = platform::ecs::Entity;
    using ParallelWriter = platform::ecs::CommandBuffer::ParallelWriter;

    // The count-then-chance gate of the event triggers: counts one event, and once needCount is
    // reached resets the count and draws once; true when the draw is below prob plus the master's
    // trigger-chance buffs.
    static bool CalcCountAndProb(SkillProperties& p, app::RandomSeed& random, int32_t needCount,
                                 const SkillConfig& row, Entity master, float prob, const RuleLookups& l);
    // The hero's reload bar for his normal or ultimate weapon skill; nothing for other skills or
    // masters without a view.
    static void ShowPlayerWeaponReload(Entity master, int32_t skillId, Entity cache, float reloadTime,
                                       ParallelWriter writer, int32_t sortKey, const SkillLookups& l);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<SkillTriggerData>, const MasterCreature, SkillProperties,
                               app::RandomSeed>
        Skills_;
    SkillLookups Lookups_;
};

}  // namespace battle
