// The entity constructors of the battle and the small steps they share. Every constructor records
// into the caller's command buffer and returns the buffer's deferred entity, valid only for further
// commands of the same buffer; the entity exists after playback. Failures are logged and build
// nothing.
#pragma once

#include <cstdint>

#include "app/Game/ECreatureType.h"
#include "app/Game/FightProps.h"
#include "app/Utility/ESide.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Common/EEntityType.h"
#include "battle/Common/XLocal.h"
#include "battle/Global/CreateBuffData.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Hybrid/HybridType.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/DamageNumberCreateBuffer.h"
#include "battle/Global/DropItemCreateBuffer.h"
#include "battle/Global/ProgressBarCreateBuffer.h"
#include "battle/Global/ShadowCreateBuffer.h"
#include "battle/Map/MapResource.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "battle/rules/CommandRecorder.h"
#include "battle/rules/PrefabCreateInfo.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/Transforms.h"

namespace platform::ecs {
class World;
}

namespace battle {

struct XChild;
struct EffectProperties;
struct PlayerProperties;

class FactoryHelper {
public:
    using Entity = platform::ecs::Entity;
    using World = platform::ecs::World;
    using CommandBuffer = platform::ecs::CommandBuffer;
    using float3 = platform::engine::float3;

    // ---- templates and resource entities -------------------------------------------------------
    static PrefabCreateInfo GetPrefabInfo(const GlobalAspect& global, int32_t resourceId);
    // The template instantiated with an empty, disabled XChild list and its draw-depth class.
    static Entity InstantiateEntity(Entity prefab, CommandRecorder ecb, EEntityType type, float zOffset);
    // Drawn from the row's own template when the entity renderer can draw it; else from the bare
    // template with a view request, unless ignoreHybrid is set or the resource is unknown.
    static Entity CreateResourceEntity(const GlobalAspect& global, const PrefabCreateInfo& info, Entity caster,
                                       CommandRecorder ecb, EEntityType type, float defaultScale,
                                       HybridType hybridType, int32_t typeParamId, bool ignoreHybrid,
                                       bool flipToLeft);
    // True when the resource is drawn by the entity renderer from its own template.
    static bool IsDrawnDirectly(const GlobalAspect& global, const PrefabCreateInfo& info) {
        return !info.UseHybrid && !global.NotBatcher();
    }
    static void BindParent(Entity entity, Entity parent, const XLocal& localTransform, CommandRecorder ecb);

    // ---- alpha, summon chains, child effects, uids ---------------------------------------------
    // Only the hero's side is faded by the user's effect-transparency setting.
    static float GetEntityAlpha(float vfxAlpha, Entity caster, float sourceAlpha, World& world);
    static Entity FindSummonRoot(Entity entity, World& world);
    // Queues every child effect of the entity for destruction.
    static void RemoveAllEffect(Entity entity, Entity globalEntity,
                                platform::ecs::BufferLookup<XChild>& children,
                                platform::ecs::ComponentLookup<EffectProperties>& effects,
                                platform::ecs::CommandBuffer::ParallelWriter ecb, int32_t sortKey);
    // A uid the caller knows before the entity exists: the high half of s x (2^32 - 1) for the
    // state s before the step.
    static uint32_t GetRandomUid(app::RandomSeed& random);

    // ---- effects -----------------------------------------------------------------------------
    // One effect entity from a request; an unknown resource is logged and builds nothing. The
    // transform lookup tells whether the parent still exists.
    static void CreateEffects(const GlobalAspect& global, const EffectCreateBuffer& request, CommandRecorder ecb,
                              const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& transforms);
    // The half turn about z as the single-precision formula gives it (cos 90 degrees as w).
    static constexpr platform::engine::quaternion HalfTurn{0, 0, 1, -4.371139e-8f};
    // A one-shot particle effect nobody times lives this long, seconds.
    static constexpr float DefaultEffectLifetime = 5;

    // ---- creatures -----------------------------------------------------------------------------
    // A monster, servant or summon from its config row and the spawn record; null (and logged) when
    // the row is missing. `type` None takes the spawn record's MonsterType. Main thread: draws the
    // shared generator and counts a boss of the spawn record directly.
    static Entity CreateMonster(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                                const SpawnMonsterProperties& spawn, Entity parent, const app::FightProps& source,
                                ETeamId team, float3 bornPos, float3 centerPos, CommandBuffer& ecb,
                                app::ESide rotSide, float autoDestroyDelay, float bornAngle, float formationMinDist,
                                float addScaleFactor, app::ECreatureType type, float hpPercent);
    // The hero, without a view (the hero set-up makes it); null (and logged) for a missing row.
    static Entity CreateCharacter(GlobalAspect& global, const CacheAspect& cache, int32_t characterId,
                                  CommandBuffer& ecb, bool isLocalPlayer);
    // Contact distances of monsters by collision class.
    static constexpr float ContactRangeNoBody = 0.55f;
    static constexpr float ContactRangeLarge = 0.84999996f;  // the single-precision value the rows were tuned with
    static constexpr float ContactRangeDefault = 0.6f;

    // ---- buffs and skills ----------------------------------------------------------------------
    // The new buff (a deferred entity until playback), or null when the master is gone or the row
    // is missing.
    static Entity CreateBuff(Entity master, const CreateBuffData& data, GlobalAspect& global,
                             const CacheAspect& cache, const RuleLookups& l, CommandBuffer& buffer);

    // One skill of `skillId` for `owner`, and, for a skill of its own that is not a sub-skill, the
    // other skills of its binding group. The skill's generator is seeded from the frame step and
    // the row id, so skills of one id built in one frame share a seed.
    static Entity CreateSkill(Entity owner, int32_t skillId, const CreateSkillBuffer& request, bool isBindSkill,
                              float time, float deltaTime, GlobalAspect& global, const CacheAspect& cache,
                              const RuleLookups& l, CommandBuffer& buffer);

    static uint32_t SkillSeedIndex(float deltaTime, int32_t configId);

    // ---- bullets -------------------------------------------------------------------------------
    // One bullet from a request; an unknown bullet id is logged, a shooter that is gone builds
    // nothing silently. Main thread: draws the shared generator (a replacement pick, then the
    // bullet's own seed).
    static void CreateBullet(GlobalAspect& global, const CacheAspect& cache, const BulletCreateBuffer& request,
                             CommandBuffer& ecb, const RuleLookups& l);
    // The rotation that turns the sprite's +y onto the direction; identity for a direction that
    // is no valid vector.
    static platform::engine::quaternion BulletRotation(float3 direction);
    // Homing bullets turn at this rate.
    static constexpr float TraceTurnSpeed = 30;

    // ---- drop items and markers ----------------------------------------------------------------
    // A drop item scattered by up to RandomRange on each axis (the item's own generator is drawn
    // first); a map item is also recorded on the local hero.
    static void CreateDropItem(GlobalAspect& global, const CacheAspect& cache, const DropItemCreateBuffer& request,
                               CommandRecorder ecb, Entity localPlayer,
                               const platform::ecs::ComponentLookup<PlayerProperties>& players);
    // A root with one glyph child per character, most significant on the left.
    static void CreateDamageNumber(const GlobalAspect& global, const DamageNumberCreateBuffer& request,
                                   CommandRecorder ecb);
    static Entity CreateDamageNumberEntity(const GlobalAspect& global, CommandRecorder ecb, float tile,
                                           platform::engine::float4 color);
    // The glyph indices of a number in creation order (left to right), and the length its layout
    // centres on.
    static int32_t DamageNumberGlyphs(const DamageNumberCreateBuffer& request, int32_t (&glyphs)[12]);
    static int32_t DamageNumberLength(const DamageNumberCreateBuffer& request);
    // Nothing for an owner that is gone or dead.
    static void CreateProgressBar(Entity barTemplate, const ProgressBarCreateBuffer& request, CommandRecorder ecb,
                                  const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& transforms,
                                  const platform::ecs::ComponentLookup<InDeadTag>& dead);
    static void CreateShadow(const GlobalAspect& global, const ShadowCreateBuffer& request, CommandRecorder ecb,
                             const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& transforms,
                             const platform::ecs::ComponentLookup<InDeadTag>& dead);
    static Entity CreateShadowEntity(const GlobalAspect& global, CommandRecorder ecb);
    // Shadows and buff loop effects keep this rotation: the unnormalised matrix of the all-zero
    // quaternion is the identity, whatever the owner's turn.
    static constexpr platform::engine::quaternion NoRotation{0, 0, 0, 0};

    // ---- map ---------------------------------------------------------------------------------
    static Entity CreateMapEntity(const GlobalAspect& global, const MapResource& mapRes, CommandRecorder ecb);
};

}  // namespace battle
