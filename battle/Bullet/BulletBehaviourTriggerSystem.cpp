/*
 * Decides which behaviour rules fire for each bullet and queues their actions. OnUpdate builds one
 * job per frame; for each bullet it walks the rules, runs down any cool-down, and lets Evaluate
 * test the rule by its trigger kind. A rule that fires goes through Fire, which appends to the
 * bullet's action buffer and enables it. Counters and timers live in the rule's own buffer entry,
 * so progress carries over from frame to frame, while the recorded events are cleared after each
 * visit.
 */
#include "battle/Bullet/BulletBehaviourTriggerSystem.h"

#include <algorithm>

#include "app/Game/BuffType.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using app::EBulletBehaviourTrigger;
using app::MathHelper;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

constexpr float kEdgeCooldown = 0.1f;    // seconds before an edge or obstacle rule may fire again
constexpr float kObstacleRay = 0.2f;     // how far ahead an obstacle is felt
constexpr float kMinArrival = 0.3f;      // the nearest a homing arrival distance may be

// Shared read-only by the worker threads: what differs per bullet travels in Visit, and changes
// leave through the rule buffer, the random seed or the writer.
struct TriggerJob {
    float Time;
    float Dt;
    platform::engine::float4 ScreenBound;
    Entity CacheEntity;
    const platform::physics::PhysicsWorld* Physics;
    const platform::ecs::ComponentLookup<CacheProperties>& Cache;
    const platform::ecs::ComponentLookup<BulletDestroyTag>& Destroys;
    const platform::ecs::BufferLookup<BuffEntities>& BuffLists;
    const platform::ecs::ComponentLookup<BuffTag>& BuffTags;
    const platform::ecs::ComponentLookup<platform::ecs::WorldMatrix>& WorldMatrices;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;

    struct Visit {
        Entity Bullet;
        int32_t Key;
        const BulletProperties& B;
        float3 Pos;
        DynamicBuffer<BulletTriggerBuffer> Events;
        app::RandomSeed& Random;
    };

    // Append and enable belong together, since the buffer's enabled bit is switched off again once
    // the queue has been emptied. Only the edge and obstacle rules pass a normal; the others leave
    // the default.
    void Fire(const Visit& v, int32_t id, float3 normal = {}) const {
        Writer.AppendToBuffer(v.Key, v.Bullet, BulletActionBuffer{id, normal});
        Writer.SetBufferEnabled<BulletActionBuffer>(v.Key, v.Bullet, true);
    }

    // Counted firings of the edge and obstacle rules, with their cool-down.
    static void Counted(BulletBehaviourBuffer& rule, int32_t maxFirings) {
        // Here CountFlag counts firings. With maxFirings 2 the first firing makes it 1 and the
        // second makes it 2 and finishes the rule; a limit below 1 never finishes it.
        rule.CountFlag += 1;
        if (maxFirings >= 1 && rule.CountFlag >= static_cast<float>(maxFirings)) rule.TriggerFinished = true;
        // Without the pause a bullet still outside the screen or still facing the obstacle would
        // fire again on the next frame.
        rule.InCd = true;
        rule.WaitSec = kEdgeCooldown;
    }
    // Counts in TriggerCount because the distance and hit rules already use CountFlag for their
    // progress. A limit below 1 means no limit.
    static void CountFiring(BulletBehaviourBuffer& rule, int32_t maxFirings) {
        ++rule.TriggerCount;
        if (maxFirings >= 1 && rule.TriggerCount >= maxFirings) rule.TriggerFinished = true;
    }

    void FlyDist(const Visit& v, const BulletBehaviourConfig& row, BulletBehaviourBuffer& rule) const {
        // Distance flown before this age is lost to the rule, because the events are cleared at
        // the end of the visit anyway.
        if (Time - v.B.CreateTime < MathHelper::ToFloat(row.TriggerParam4)) return;
        for (int32_t i = 0; i < v.Events.Length(); ++i)
            if (v.Events[i].Type == EBulletBehaviourTrigger::OnFlyDist) rule.CountFlag += v.Events[i].FlyDist;
        if (rule.CountFlag < static_cast<float>(MathHelper::ToInt(row.TriggerParam1))) return;
        // The overshoot is dropped: with a threshold of 5 and two stretches of 3, the sum 6 passes
        // and the next count starts at 0, not 1. The reset precedes the draw, so a failed draw
        // also costs the whole distance, but it does not count as a firing.
        rule.CountFlag = 0;
        const float chance = MathHelper::ToFloat(row.TriggerParam2);
        // A chance of 0 or less is read as certain; 0.25 lets only draws below 0.25 through.
        if (v.Random.NextFloat() >= (chance <= 0 ? 1.0f : chance)) return;
        Fire(v, rule.Id);
        CountFiring(rule, MathHelper::ToInt(row.TriggerParam3));
    }

    void HitEnemy(const Visit& v, const BulletBehaviourConfig& row, BulletBehaviourBuffer& rule) const {
        const int32_t hits = MathHelper::ToInt(row.TriggerParam1);
        const int32_t buffType = MathHelper::ToInt(row.TriggerParam2);
        for (int32_t i = 0; i < v.Events.Length(); ++i) {
            const BulletTriggerBuffer& event = v.Events[i];
            if (event.Type != EBulletBehaviourTrigger::OnHitEnemy) continue;
            // Buff type 0 accepts any enemy. Otherwise the enemy's buffs are checked now, during
            // this visit, and a hit on an enemy without that type does not count.
            if (buffType != 0 &&
                !BuffHelper::CheckHasBuffType(static_cast<app::BuffType>(buffType), event.Enemy, BuffLists, BuffTags))
                continue;
            rule.CountFlag += 1;
            if (rule.CountFlag < static_cast<float>(hits)) continue;
            Fire(v, rule.Id);
            CountFiring(rule, MathHelper::ToInt(row.TriggerParam3));
        }
    }

    // Tests one rule that is neither finished nor cooling down. The meaning of TriggerParam1
    // depends on the trigger: seconds, speed, distance, hits, a firing limit or an arrival
    // distance.
    void Evaluate(const Visit& v, const BulletBehaviourConfig& row, BulletBehaviourBuffer& rule) const {
        const BulletProperties& b = v.B;
        const float p1 = MathHelper::ToFloat(row.TriggerParam1);
        // For triggers whose condition can stay true for many frames: finishing the rule at once
        // keeps it to a single firing.
        const auto once = [&](bool holds) {
            if (!holds) return;
            Fire(v, rule.Id);
            rule.TriggerFinished = true;
        };
        switch (row.TriggerAction) {
            case EBulletBehaviourTrigger::Delay:
                // Timer counts up: with p1 = 1 and steps of 0.25 the rule fires on the fourth
                // visit.
                rule.Timer += Dt;
                once(rule.Timer >= p1);
                break;
            case EBulletBehaviourTrigger::Interval:
                if (Time - b.CreateTime < MathHelper::ToFloat(row.TriggerParam2)) break;
                // Timer counts down from 0, so the first visit past the TriggerParam2 age fires at
                // once. It is then set to p1, not increased by it, so a visit fires at most once
                // and the remainder is lost: p1 = 1 with steps of 0.3 fires every 1.2 seconds.
                rule.Timer -= Dt;
                if (rule.Timer <= 0) {
                    Fire(v, rule.Id);
                    rule.Timer = p1;
                }
                break;
            case EBulletBehaviourTrigger::OnVelocityLess: once(b.V1 < p1); break;
            case EBulletBehaviourTrigger::OnVelocityGreater: once(b.V1 >= p1); break;
            case EBulletBehaviourTrigger::OnFlyDist: FlyDist(v, row, rule); break;
            // A ContTime of 0 or less means no time limit, so this rule never fires for such a
            // bullet.
            case EBulletBehaviourTrigger::OnFlyOver: once(b.ContTime > 0 && b.RunningTime >= b.ContTime); break;
            case EBulletBehaviourTrigger::OnHitEnemy: HitEnemy(v, row, rule); break;
            // Works because the query does not leave out bullets whose destroy tag is enabled.
            case EBulletBehaviourTrigger::BeforeDestroy: once(Destroys.IsEnabled(v.Bullet)); break;
            case EBulletBehaviourTrigger::OnOutScreen: {
                float3 normal;
                if (!MathHelper::CheckOutScreen(v.Pos, 0, ScreenBound, normal)) break;
                Fire(v, rule.Id, normal);
                Counted(rule, MathHelper::ToInt(row.TriggerParam1));
                break;
            }
            case EBulletBehaviourTrigger::OnHitObstacle: {
                platform::physics::CastHit hit;
                // With no physics world there is nothing to hit, and the rule simply stays armed.
                if (!Physics ||
                    !PhysicsHelper::RayCast(*Physics, PhysicsLayers::DontMove, v.Pos, b.RunningDirection, kObstacleRay,
                                            hit))
                    break;
                Fire(v, rule.Id, hit.SurfaceNormal);
                Counted(rule, MathHelper::ToInt(row.TriggerParam1));
                break;
            }
            case EBulletBehaviourTrigger::HeadingTargetOver: {
                const auto* m = WorldMatrices.TryGet(b.HeadingToTarget);
                // A target without a world matrix leaves the rule armed, to be tested again next
                // frame.
                if (!m) break;
                const float3 aim = platform::engine::TranslationOf(m->Value) + b.HeadingOffset;
                // The floor stops a tiny setting from making arrival nearly impossible: p1 = 0.1
                // is tested as 0.3, while p1 = 2 stays 2.
                once(MathHelper::Distance(v.Pos, aim) < std::max(p1, kMinArrival));
                break;
            }
            default: break;
        }
    }

    void operator()(Entity bullet, int32_t key, DynamicBuffer<BulletBehaviourBuffer> rules,
                    DynamicBuffer<BulletTriggerBuffer> events, const BulletProperties& b,
                    const platform::ecs::EntityTransform& transform, app::RandomSeed& random) const {
        const Visit v{bullet, key, b, transform.Position, events, random};
        // Walking backwards queues later rules first. The action step also takes its queue from
        // the end, so if rules 0, 1 and 2 fire in one visit, their actions run as 0, 1, 2.
        for (int32_t i = rules.Length() - 1; i >= 0; --i) {
            // Works on a copy, which counts only once it is stored back below; any new early exit
            // after Evaluate would lose the timers and counters.
            BulletBehaviourBuffer rule = rules[i];
            if (rule.TriggerFinished) continue;
            BulletBehaviourConfig row;
            if (!CacheHelper::GetBulletBehaviourConfig(rule.Id, CacheEntity, Cache, row)) continue;
            if (rule.InCd) {
                // Timer starts the cool-down at 0 for the edge and obstacle rules. With steps of
                // 0.016 the 0.1 seconds are over on the seventh visit, and the rule is tested in
                // that same visit.
                rule.Timer += Dt;
                if (rule.Timer >= rule.WaitSec) {
                    rule.InCd = false;
                    rule.Timer = 0;
                }
            }
            if (!rule.InCd) Evaluate(v, row, rule);
            rules[i] = rule;
        }
        // Left in place, this frame's hits and distances would be counted again on the next visit.
        events.Clear();
    }
};

}  // namespace

void BulletBehaviourTriggerSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bullets_ = Query<platform::ecs::Buffer<BulletBehaviourBuffer>, platform::ecs::Buffer<BulletTriggerBuffer>,
                     const BulletProperties, const platform::ecs::EntityTransform, app::RandomSeed>();
    Cache_ = Lookup<CacheProperties>();
    Destroys_ = Lookup<BulletDestroyTag>();
    BuffLists_ = LookupBuffer<BuffEntities>();
    BuffTags_ = Lookup<BuffTag>();
    WorldMatrices_ = Lookup<platform::ecs::WorldMatrix>();
}

void BulletBehaviourTriggerSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // Returning here also keeps the recorded events, so they are still counted after the pause.
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    // Filled by position: the order must follow TriggerJob's fields.
    const TriggerJob job{global->Time(),
                         DeltaTime(),
                         global->ScreenBound(),
                         world.GetSingletonEntity<CacheProperties>(),
                         world.GetResource<platform::physics::PhysicsWorld>(),
                         Cache_,
                         Destroys_,
                         BuffLists_,
                         BuffTags_,
                         WorldMatrices_,
                         writer};
    Bullets_.ParallelForEach([&](Entity bullet, int32_t key, DynamicBuffer<BulletBehaviourBuffer> rules,
                                 DynamicBuffer<BulletTriggerBuffer> events, const BulletProperties& b,
                                 const platform::ecs::EntityTransform& transform,
                                 app::RandomSeed& random) { job(bullet, key, rules, events, b, transform, random); });
}

}  // namespace battle
