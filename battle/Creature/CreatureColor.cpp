/*
 * Eases the blend colour and strength of living creatures towards what ColorHelper reports for
 * their freeze state and buffs. OnUpdate does nothing while paused; otherwise a parallel pass has
 * Fade step the values in place, with CreatureProperties.Color remembering the last state colour.
 * Only when that colour changes is an action recorded, and only for a creature that has a
 * HybridActionBuffer.
 */
#include "battle/Creature/CreatureColor.h"

#include "app/Utility/MathHelper.h"
#include "battle/Common/ColorHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float4;

namespace {
// Per second: a frame of 0.02 s gives k = 0.08, so 0.08 comes off the strength and 8% of the
// colour gap closes.
constexpr float kFadeRate = 4;
}  // namespace

// The return value tracks the colour alone; a new strength under the same colour is still applied
// but returns false.
bool CreatureColor::Fade(float4 stateColor, float stateOpacity, float deltaTime, float4& lastColor,
                         MaterialBlendColor& color, MaterialBlendOpacity& opacity) {
    const bool changed = !app::MathHelper::Float4Equip(stateColor, lastColor);
    if (changed) lastColor = stateColor;
    // At k = 0.4 a strength of 1 over a state of 0 goes 0.6, 0.2, -0.2, then 0.
    const float k = kFadeRate * deltaTime;
    // Not stopped at the state's level: one frame may end just below it, the next sets it.
    if (opacity.Value > stateOpacity) opacity.Value -= k;
    else opacity.Value = stateOpacity;
    // Not limited to 1: a very long frame overshoots and swings back.
    color.Value.x += (stateColor.x - color.Value.x) * k;
    color.Value.y += (stateColor.y - color.Value.y) * k;
    color.Value.z += (stateColor.z - color.Value.z) * k;
    color.Value.w += (stateColor.w - color.Value.w) * k;
    return changed;
}

void CreatureColor::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Creatures_ = Query<MaterialBlendOpacity, MaterialBlendColor, CreatureProperties>();
    Dead_ = Lookup<InDeadTag>();
    Freezes_ = Lookup<InFreezeTag>();
    BuffLists_ = LookupBuffer<BuffEntities>();
    BuffTags_ = Lookup<BuffTag>();
    Views_ = LookupBuffer<HybridActionBuffer>();
}

void CreatureColor::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Creatures_.ParallelForEach([&](Entity e, int32_t index, MaterialBlendOpacity& opacity, MaterialBlendColor& color,
                                   CreatureProperties& creature) {
        // Found once for its states, its buff list and its view's actions.
        const platform::ecs::EntityLocation at = Dead_.Locate(e);
        if (Dead_.IsEnabled(at)) return;
        float stateOpacity = 0;
        const float4 state = ColorHelper::GetCreatureColor(at, Freezes_, BuffLists_, BuffTags_, stateOpacity);
        if (!Fade(state, stateOpacity, dt, creature.Color, color, opacity)) return;
        // Checked after Fade, so creatures without a view are tinted too.
        if (!Views_.HasBuffer(at)) return;
        HybridActionBuffer action;
        action.HybridActionType = HybridActionType::SetColor;
        action.FloatValue = stateOpacity;
        action.Color = state;
        writer.AppendToBuffer(index, e, action);
        writer.SetBufferEnabled<HybridActionBuffer>(index, e, true);
    });
}

}  // namespace battle
