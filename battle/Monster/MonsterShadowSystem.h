// Mirrors each shadow's sideways offset when its monster turns, and removes the shadow once its
// monster is dead or gone. Runs while paused, so a turn made by a paused script still shows.
#pragma once

#include "battle/Common/XLocal.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/ShadowParentComponent.h"
#include "platform/ecs/System.h"

namespace battle {

class MonsterShadowSystem : public platform::ecs::SystemBase {
public:
    // Faces the shadow the way its parent looks; true when it changed.
    static bool Face(bool lookingLeft, ShadowParentComponent& shadow, XLocal& local);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<ShadowParentComponent, XLocal> Shadows_;
    platform::ecs::ComponentLookup<CreatureProperties> Creatures_;
    platform::ecs::ComponentLookup<CreatureForward> Forwards_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
};

}  // namespace battle
