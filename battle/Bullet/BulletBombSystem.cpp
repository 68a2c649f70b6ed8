/*
 * Carries out the explosion of bullets whose bomb tag is enabled. For each one the job switches
 * the tag off, hurts the creatures in reach through HurtArea, then records the effect, sound,
 * shake, skill end and owner trigger, and finally marks the bullet for destruction. The destroy
 * tag doubles as the guard against a second explosion. Bullets run in parallel, so each thread
 * gathers victims in its own list, and changes to other entities go through the writer.
 */
#include "battle/Bullet/BulletBombSystem.h"

#include <cmath>
#include <vector>

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BulletHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

constexpr float kEffectLifetime = 2.0f;  // seconds the explosion's effect stays

// The creatures in the blast, reused by every explosion on a worker thread.
std::vector<Entity>& ThreadVictims() {
    // Keeps its capacity between explosions, so most blasts need no allocation. Each thread has
    // its own, so no locking is needed, but one blast must be done with the list before the next
    // on that thread starts.
    thread_local std::vector<Entity> victims;
    return victims;
}

bool OnHitList(const DynamicBuffer<BulletHitCreature>& hits, Entity e) {
    for (int32_t i = 0; i < hits.Length(); ++i)
        if (hits[i].Value == e) return true;
    return false;
}

struct BombJob {
    Entity Global;
    Entity CacheEntity;
    const platform::physics::PhysicsWorld* Physics;
    const platform::ecs::ComponentLookup<CacheProperties>& Cache;
    const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& Transforms;
    const platform::ecs::ComponentLookup<CreatureTag>& CreatureTags;
    const platform::ecs::ComponentLookup<InDeadTag>& Deads;
    const platform::ecs::ComponentLookup<DisableBulletHitTag>& HitBans;
    const platform::ecs::ComponentLookup<BulletDestroyTag>& Destroys;
    const platform::ecs::ComponentLookup<BulletRepel>& Repels;
    const RuleLookups& Rules;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;

    // Finds the creatures in reach first and hits them one by one afterwards, skipping those that
    // may not be hit by bullets.
    void HurtArea(Entity bullet, int32_t key, const BulletProperties& b, const BulletConfig& row,
                  DynamicBuffer<BulletHitCreature> hits, app::RandomSeed& random, float3 pos) const {
        // A radius that is not a number reaches nobody; an infinite one would ask the physics
        // world for every body at once.
        if (!(b.BombRadius > 0) || !std::isfinite(b.BombRadius) || !Physics) return;
        std::vector<Entity>& victims = ThreadVictims();
        PhysicsHelper::OverlapEnemies(b.MasterCreature, *Physics, pos, b.BombRadius, CreatureTags, Deads,
                                      b.AtkValue.Team, row.HitSameTeam, victims);
        for (const Entity e : victims) {
            // A creature already on the bullet's hit list is not hurt a second time by its blast.
            if (HitBans.IsEnabled(e) || OnHitList(hits, e)) continue;
            const auto* at = Transforms.TryGet(e);
            // A victim without a transform is treated as standing at the centre of the blast.
            BulletHelper::HitCreature(b, bullet, Repels, Global, CacheEntity, Cache, random, pos,
                                      at ? at->Position : pos, hits, Writer, key, e, true, Rules);
        }
        victims.clear();
    }

    void operator()(Entity bullet, int32_t key, BulletProperties& b, DynamicBuffer<BulletHitCreature> hits,
                    app::RandomSeed& random) const {
        BulletConfig row;
        if (!CacheHelper::GetBulletConfig(b.BulletId, CacheEntity, Cache, row)) return;
        // A bullet already marked for destruction does not explode, even if its bomb tag is still
        // enabled.
        if (Destroys.IsEnabled(bullet)) return;
        // Switched off before the transform is checked, so a bullet without a transform is not
        // visited again for the same tag.
        Writer.SetComponentEnabled<BulletBombTag>(key, bullet, false);
        const platform::ecs::EntityTransform* transform = Transforms.TryGet(bullet);
        if (!transform) return;
        const float3 pos = transform->Position;

        HurtArea(bullet, key, b, row, hits, random, pos);

        // Effect and sound ids below 1 mean none.
        if (row.BombEffectId >= 1) {
            EffectCreateBuffer effect;
            effect.ResourceId = row.BombEffectId;
            effect.Caster = b.MasterCreature;
            effect.Pos = pos;
            effect.DelayDestroy = kEffectLifetime;
            // Scale is the blast's diameter: a radius of 1.5 gives 3.
            effect.Scale = 2 * b.BombRadius;
            Writer.AppendToBuffer(key, Global, effect);
        }
        if (row.BombSound >= 1) Writer.AppendToBuffer(key, Global, PlaySoundBuffer{row.BombSound, false, false});
        if (row.BombShakeRadius > 0 && row.BombShakeTime > 0)
            Writer.AppendToBuffer(key, Global, PlayCameraShakeBuffer{row.BombShakeRadius, row.BombShakeTime, pos});
        // The skill entity is checked because the end action is appended to it, and the bullet's
        // reference alone does not show that it still is a skill.
        if (b.AllowSkillEndAction && Rules.SkillTags.HasComponent(b.SkillEntity)) {
            SkillEndBuffer end;
            end.StartPos = b.ShootPos;
            end.Pos = pos;
            end.AtkValue = b.AtkValue;
            end.CastIndex = b.SkillEndActionIndex;
            // Passes on the bullet's flight direction, so the end action can continue along it
            // from the point of the blast.
            end.Forward = b.RunningDirection;
            Writer.AppendToBuffer(key, b.SkillEntity, end);
            Writer.SetBufferEnabled<SkillEndBuffer>(key, b.SkillEntity, true);
        }
        SkillTriggerData trigger(app::ESkillTrigger::OnBulletExplosion);
        trigger.Pos = pos;
        // Row id and class id let the owner's skills tell which bullet exploded.
        trigger.IntValue1 = row.Id;
        trigger.IntValue2 = row.ClassId;
        SkillHelper::DoSkillTrigger(b.MasterCreature, trigger, RuleWriter(Writer, key), Rules);
        // Recorded last, after everything the explosion asks for; from then on the check at the
        // top turns this bullet away.
        Writer.SetComponentEnabled<BulletDestroyTag>(key, bullet, true);
    }
};

}  // namespace

void BulletBombSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bullets_ = Query<BulletProperties, platform::ecs::Buffer<BulletHitCreature>, app::RandomSeed>();
    // Only bullets with the tag enabled are visited, so the others cost nothing here.
    Bullets_.WithAll<BulletBombTag>();
    Cache_ = Lookup<CacheProperties>();
    // A lookup and not part of the query, because the victims' positions are needed as well as the
    // bullet's.
    Transforms_ = Lookup<platform::ecs::EntityTransform>();
    CreatureTags_ = Lookup<CreatureTag>();
    Deads_ = Lookup<InDeadTag>();
    HitBans_ = Lookup<DisableBulletHitTag>();
    Destroys_ = Lookup<BulletDestroyTag>();
    Repels_ = Lookup<BulletRepel>();
    Rules_ = RuleLookups(GetWorld());
}

void BulletBombSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // Bomb tags stay enabled during a pause, so a waiting explosion happens once the game resumes.
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    // Filled by position, in the order of BombJob's fields.
    const BombJob job{global->Entity,
                      world.GetSingletonEntity<CacheProperties>(),
                      world.GetResource<platform::physics::PhysicsWorld>(),
                      Cache_,
                      Transforms_,
                      CreatureTags_,
                      Deads_,
                      HitBans_,
                      Destroys_,
                      Repels_,
                      Rules_,
                      writer};
    Bullets_.ParallelForEach([&](Entity bullet, int32_t key, BulletProperties& b,
                                 DynamicBuffer<BulletHitCreature> hits,
                                 app::RandomSeed& random) { job(bullet, key, b, hits, random); });
}

}  // namespace battle
