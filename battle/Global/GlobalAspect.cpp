/*
 * Binds the components and buffers of the global entity into one GlobalAspect, and answers the
 * lookups that take more than a field read: a search of the resource table and the two drop
 * curves. TryGet has to come first, because the lookups read through the pointers and buffers it
 * binds.
 */
#include "battle/Global/GlobalAspect.h"

#include <vector>

#include "battle/Common/AspectBind.h"
#include "platform/ecs/World.h"

namespace battle {

namespace {

using aspect::Bind;

// Reads one entry per whole second, without interpolating. With 3 entries, seconds 0 to 2 give a
// value, while -1 and 3 give 0 and not the nearest entry. An empty curve gives 0 for any second.
float CurveAt(const std::vector<float>& curve, int32_t sec) {
    if (sec < 0 || static_cast<size_t>(sec) >= curve.size()) return 0;
    return curve[static_cast<size_t>(sec)];
}

}  // namespace

std::optional<GlobalAspect> GlobalAspect::TryGet(platform::ecs::World& world, platform::ecs::Entity entity) {
    GlobalAspect a;
    a.Entity = entity;
    // The chain stops at the first type that fails to bind, so the fields after it keep their
    // defaults. Such a half-filled aspect is discarded below and does not reach the caller.
    const bool all = Bind(world, entity, a.Random) && Bind(world, entity, a.EntityDestroyBuffer) &&
                     Bind(world, entity, a.BulletCreateBuffer) && Bind(world, entity, a.EffectCreateBuffer) &&
                     Bind(world, entity, a.EffectDestroyBuffer) && Bind(world, entity, a.DropItemCreateBuffer) &&
                     Bind(world, entity, a.SummonCreateBuffer) && Bind(world, entity, a.MonsterCreateBuffer) &&
                     Bind(world, entity, a.ProgressBarCreateBuffer) && Bind(world, entity, a.ShadowCreateBuffer) &&
                     Bind(world, entity, a.SetEntityAlphaBuffer) && Bind(world, entity, a.PlaySoundBuffer) &&
                     Bind(world, entity, a.PlayCameraShakeBuffer) && Bind(world, entity, a.ControllerShakeBuffer) &&
                     Bind(world, entity, a.SpawnFormationBuffer) && Bind(world, entity, a.DamageNumberCreateBuffer) &&
                     Bind(world, entity, a.CreateBuffData) && Bind(world, entity, a.CreateSkillBuffer) &&
                     Bind(world, entity, a.RemoveSkillBuffer) && Bind(world, entity, a.MonsterDieEvent) &&
                     Bind(world, entity, a.DynamicExpDropEvents) && Bind(world, entity, a.DynamicGoldDropEvents) &&
                     Bind(world, entity, a.NormalDropItems) && Bind(world, entity, a.BossDropItems) &&
                     Bind(world, entity, a.PlayerFeatures) && Bind(world, entity, a.KillCountSaveList) &&
                     Bind(world, entity, a.ResourceList) && Bind(world, entity, a.GlobalPrefabs) &&
                     Bind(world, entity, a.GlobalData) && Bind(world, entity, a.GlobalMonsterPauseData) &&
                     Bind(world, entity, a.DynamicExpData) && Bind(world, entity, a.DynamicGoldData) &&
                     Bind(world, entity, a.GlobalBossInfo);
    if (!all) return std::nullopt;
    return a;
}

// A linear scan that ends at the first match, so the cost grows with the table. The row is copied
// into info and does not point back into the buffer.
bool GlobalAspect::GetResourceInfo(int32_t resourceId, battle::ResourceBuffer& info) const {
    for (const battle::ResourceBuffer& row : ResourceList)
        if (row.ResourceId == resourceId) {
            info = row;
            return true;
        }
    // Clears what the caller had in info, so the row of an earlier lookup cannot pass for this
    // one's result.
    info = battle::ResourceBuffer{};
    return false;
}

float GlobalAspect::GetWantExp(int32_t sec) const { return CurveAt(DynamicExpData->WantExp, sec); }
float GlobalAspect::GetWantGold(int32_t sec) const { return CurveAt(DynamicGoldData->WantGold, sec); }

}  // namespace battle
