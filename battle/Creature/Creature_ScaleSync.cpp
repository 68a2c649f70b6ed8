#include "battle/Creature/Creature_ScaleSync.h"

#include <cmath>

#include "app/Game/BuffType.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;

void Creature_ScaleSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Creatures_ = w.Query<const CreatureTag, EntityTransform>();
    Rules_ = RuleLookups(w);
    Slides_ = w.Lookup<CreatureRepelPosition>();
}

void Creature_ScaleSync::OnUpdate() {
    Creatures_.ParallelForEach([&](Entity e, int32_t, const CreatureTag&, EntityTransform& transform) {
        // Found once for the creature's row and its slide.
        const platform::ecs::EntityLocation at = Slides_.Locate(e);
        const CreatureProperties* props = Rules_.Creatures.TryGet(at);
        if (!props) return;
        const float factor = BuffHelper::GetBuffAddFactor(e, app::BuffType::CreatureScale, 0, 0, 0, false, Rules_);
        float s = BuffHelper::CalcFactor(props->OriginScale, factor);
        // The pop is added after the buffs, so it does not grow with them.
        if (const CreatureRepelPosition* slide = Slides_.TryGet(at); slide && Slides_.IsEnabled(at))
            s += slide->ExtraScale;
        if (std::fabs(transform.Scale - s) > DeadBand) transform.Scale = s;
    });
}

}  // namespace battle
