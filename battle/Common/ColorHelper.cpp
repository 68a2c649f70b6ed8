/*
 * Picks one tint per creature by testing its states in a fixed order and returning at the first
 * that applies. The colour is the return value and its strength goes out through opacity, so the
 * caller needs both. The overload taking an entity only finds its location and passes it on.
 */
#include "battle/Common/ColorHelper.h"

#include "app/Utility/ColorHelper.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

platform::engine::float4 ColorHelper::GetCreatureColor(platform::ecs::Entity entity,
                                                       const platform::ecs::ComponentLookup<InFreezeTag>& freezes,
                                                       const platform::ecs::BufferLookup<BuffEntities>& buffLists,
                                                       const platform::ecs::ComponentLookup<BuffTag>& tags,
                                                       float& opacity) {
    return GetCreatureColor(freezes.Locate(entity), freezes, buffLists, tags, opacity);
}

platform::engine::float4 ColorHelper::GetCreatureColor(const platform::ecs::EntityLocation& at,
                                                       const platform::ecs::ComponentLookup<InFreezeTag>& freezes,
                                                       const platform::ecs::BufferLookup<BuffEntities>& buffLists,
                                                       const platform::ecs::ComponentLookup<BuffTag>& tags,
                                                       float& opacity) {
    // Cleared first, so each path that sets no strength of its own reports 0, no tint.
    opacity = 0;
    // The tag can be present but disabled, so presence alone does not count as frozen.
    if (const InFreezeTag* freeze = freezes.TryGet(at); freeze && freezes.IsEnabled(at)) {
        switch (freeze->Type) {
            case EFreezeType::Paralysis: opacity = 0.5f; return app::ColorHelper::Paralysis();
            case EFreezeType::Freeze: opacity = 0.5f; return app::ColorHelper::Freeze();
            // Returns here with opacity still 0, so a curse is not looked for while another kind
            // of freeze is on.
            default: return app::ColorHelper::White();
        }
    }
    if (BuffHelper::CheckHasBuffType(app::BuffType::Curse, buffLists.TryGet(at), tags)) {
        opacity = 0.4f;
        return app::ColorHelper::Curse();
    }
    return app::ColorHelper::Default();
}

}  // namespace battle
