/*
 * Pops one entry per creature from its number buffer in a parallel job and queues the styled
 * result on the global entity. Run owns the queue and the random draws, while MakeRequest works
 * from its arguments alone to choose style and place. Requests go through the command writer under
 * the query's key, but the pop and the buffer's enabled flag change at once.
 * DamageNumberQueue::Push sets that flag and Run clears it with the last entry.
 */
#include "battle/Creature/Creature_DamageNumber.h"

#include "app/Utility/ColorHelper.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using app::ColorHelper;
using platform::engine::float3;
using platform::engine::float4;

namespace {

// Filled by position in MakeRequest, so swapping two of the float fields would still compile and
// mix up size and speed.
struct NumberStyle {
    float4 Color;
    float ToScale;
    float MoveSpeed;
    int32_t PrefixMark;
};

}  // namespace

bool Creature_DamageNumber::MakeRequest(const DamageNumberBuffer& n, app::ECreatureType type, float3 origin, float r1,
                                        float r2, DamageNumberCreateBuffer& out) {
    // A dodge skips the value test, so it shows even with Value 0; on false `out` is left
    // untouched.
    if (!n.IsDodge && n.Value <= 0) return false;
    // First match wins: a heal on the hero is green, not red.
    NumberStyle style;
    if (n.IsDodge) style = {ColorHelper::Yellow(), 2.0f, 2.0f, 0};
    else if (n.IsCure) style = {ColorHelper::Green(), 1.5f, 2.0f, 1};
    else if (n.IsShield) style = {ColorHelper::Cyan(), 1.5f, 2.0f, 0};
    else if (type == app::ECreatureType::Character) style = {ColorHelper::Red(), 2.0f, 3.0f, 0};
    else if (n.IsSuperCrit || n.IsFatalHit) style = {ColorHelper::Orange(), 2.0f, 3.0f, 0};
    else if (n.IsCrit) style = {ColorHelper::Yellow(), 1.5f, 3.0f, 0};
    else style = {ColorHelper::White(), 1.3f, 3.0f, 0};

    out = DamageNumberCreateBuffer{};
    out.Number = n.IsDodge ? 0 : n.Value;
    // Maps a draw from [0, 1) to [-0.2, 0.2): 0 gives -0.2, 0.5 gives 0 and 0.75 gives +0.1.
    out.Position = {origin.x + (r1 * 0.4f - 0.2f), origin.y + (r2 * 0.4f - 0.2f), origin.z};
    out.MoveTime = 0.25f;
    out.MoveSpeed = style.MoveSpeed;
    out.ToScale = style.ToScale;
    out.Color = style.Color;
    out.PrefixMark = style.PrefixMark;
    out.IsMiss = n.IsDodge;
    return true;
}

void Creature_DamageNumber::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Numbers_ = GetWorld().Query<platform::ecs::Buffer<DamageNumberBuffer>, app::RandomSeed, const CreatureProperties,
                                const platform::ecs::EntityTransform>();
    Queues_ = GetWorld().LookupBuffer<DamageNumberBuffer>();
}

void Creature_DamageNumber::Run(GlobalAspect& global) {
    const platform::ecs::Entity factory = global.Entity;
    auto writer = Commands().AsParallelWriter();
    Numbers_.ParallelForEach([&](platform::ecs::Entity e, int32_t key, platform::ecs::DynamicBuffer<DamageNumberBuffer> numbers,
                                 app::RandomSeed& random, const CreatureProperties& props,
                                 const platform::ecs::EntityTransform& transform) {
        if (numbers.IsEmpty()) return;
        // Oldest first, one a frame: the rest wait their turn.
        const DamageNumberBuffer n = numbers[0];
        numbers.RemoveAt(0);
        // Separate statements fix which draw is x and which is y; as call arguments their order
        // would be unspecified.
        const float r1 = random.NextFloat();
        const float r2 = random.NextFloat();
        DamageNumberCreateBuffer request;
        if (MakeRequest(n, props.Type, transform.Position, r1, r2, request))
            writer.AppendToBuffer(key, factory, request);
        // Atomic and not structural, so safe from the job; nothing reads it before the next frame.
        if (numbers.IsEmpty()) Queues_.SetEnabled(e, false);
    });
}

}  // namespace battle
