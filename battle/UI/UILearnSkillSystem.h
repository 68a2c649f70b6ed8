// The learn-skill queue, worked in order once per frame: the hero learns his own choices at once; a
// servant's choice summons the servant first (at 72-degree steps around the hero), waits until it
// exists and rests a moment before the queue goes on; a choice may merge old servants into the new
// one, which then gets their averaged attack. A servant that has not appeared a second after its
// summon is given up with an error, and its choice with it. Main thread; runs paused too.
#pragma once

#include <vector>

#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Player/LearnSkillBuffer.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class UILearnSkillSystem : public platform::ecs::SystemBase {
public:
    static constexpr float WaitAfterServant = 0.1f;  // seconds of frame time
    static constexpr float ServantWaitLimit = 1.0f;  // seconds of frame time
    static constexpr double ServantAngleStep = 72;   // degrees: five servants to a circle

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // The first of the hero's summons with the monster id; null when there is none.
    platform::ecs::Entity FindSummon(platform::ecs::Entity hero, int32_t monsterId, bool needBody) const;

    std::vector<LearnSkillBuffer> Entries_;  // reused, so a frame allocates nothing once warm
};

}  // namespace battle
