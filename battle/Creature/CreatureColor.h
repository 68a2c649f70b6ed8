// Brings every living creature's tint back to its status colour: the strength falls to the state's
// level at 4 a second (which is how a hit flash fades) and the colour eases towards the state's.
// A creature with a view is told the state's colour and strength whenever that colour changes.
#pragma once

#include "battle/Buff/BuffTag.h"
#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "platform/ecs/System.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class CreatureColor : public platform::ecs::SystemBase {
public:
    // One frame of fading towards the state colour and opacity; true when the state colour
    // changed and was stored in `lastColor`.
    static bool Fade(platform::engine::float4 stateColor, float stateOpacity, float deltaTime,
                     platform::engine::float4& lastColor, MaterialBlendColor& color, MaterialBlendOpacity& opacity);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<MaterialBlendOpacity, MaterialBlendColor, CreatureProperties> Creatures_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InFreezeTag> Freezes_;
    platform::ecs::BufferLookup<BuffEntities> BuffLists_;
    platform::ecs::ComponentLookup<BuffTag> BuffTags_;
    platform::ecs::BufferLookup<HybridActionBuffer> Views_;
};

}  // namespace battle
