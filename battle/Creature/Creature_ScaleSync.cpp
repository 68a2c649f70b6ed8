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
        const CreatureProperties* props = Rules_.Creatures.TryGet(e);
        if (!props) return;
        const float factor = BuffHelper::GetBuffAddFactor(e, app::BuffType::CreatureScale, 0, 0, 0, false, Rules_);
        float s = BuffHelper::CalcFactor(props->OriginScale, factor);
        // The pop is added after the buffs, so it does not grow with them.
        if (const CreatureRepelPosition* slide = Slides_.TryGet(e); slide && Slides_.IsEnabled(e))
            s += slide->ExtraScale;
        if (std::fabs(transform.Scale - s) > DeadBand) transform.Scale = s;
    });
}

}  // namespace battle
