/*
 * Each update first rejects a missing mission row, then records the whole set-up into a scratch
 * command buffer and plays it back in the last step. InitGlobalData runs before InitDynamicDrop
 * because the drop curves are computed from the GlobalData it returns. A failed drop part clears
 * the buffer, which also discards the recorded removal of GlobalInitTag, so the system runs again
 * next frame. Work that bypasses the buffer, such as shuffling the fight input's lists and setting
 * the physics step, is placed after the checks that could still fail.
 */
#include "battle/Global/GlobalInitialSystem.h"

#include <utility>

#include "app/Debug/Dbg.h"
#include "app/Game/FightData.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/DynamicDropData.h"
#include "battle/Global/GlobalBossInfo.h"
#include "battle/Global/GlobalInitTag.h"
#include "battle/Global/GlobalInitValues.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Global/GlobalMonsterPauseData.h"
#include "battle/Global/MissionDropItems.h"
#include "battle/Global/PlayerFeatures.h"
#include "battle/Global/ResourceBuffer.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/Player/InputProperties.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/Float4x4.h"
#include "platform/engine/WorldClock.h"

namespace battle {

namespace {

constexpr double kPhysicsStep = 0.02;

// The template's rotation, unnormalised, with its columns scaled by the template's scale.
platform::engine::float4x4 PostMatrixOf(const ResourceBuffer& row) {
    // Scaling whole columns stretches the template along its own axes before the rotation applies:
    // a PrefabScale of (2, 1, 1) doubles c0 and leaves c1 and c2 alone. The last column is reset
    // so the matrix carries no translation.
    platform::engine::float4x4 m = platform::engine::float4x4::TRS({0, 0, 0}, row.PrefabRotation, 1.0f);
    m.c0 = m.c0 * row.PrefabScale.x;
    m.c1 = m.c1 * row.PrefabScale.y;
    m.c2 = m.c2 * row.PrefabScale.z;
    m.c3 = {0, 0, 0, 1};
    return m;
}

bool HasTimeline(const app::TableT<app::SpawnTimelineDeploy>& timeline) { return static_cast<bool>(timeline); }

}  // namespace

void GlobalInitialSystem::OnCreate() {
    // Both must exist before OnUpdate runs. Playback removes GlobalInitTag, so a successful set-up
    // also switches this system off until another entity carries the tag.
    RequireForUpdate<GlobalInitTag>();
    RequireForUpdate<CacheInitialed>();
}

GlobalData GlobalInitialSystem::InitGlobalData(const app::MissionDeploy& mission, platform::ecs::CommandBuffer& cmd,
                                               platform::ecs::Entity global) {
    const GlobalData data = MakeGlobalData(mission, HasTimeline(mission.GetSpawnTimeLine()));
    cmd.AddComponent(global, data);
    // The buffer has to be recorded before the appends, since playback runs the commands in order.
    cmd.AddBuffer<PlayerFeatures>(global);
    for (const PlayerFeatures& f : MakePlayerFeatures()) cmd.AppendToBuffer(global, f);
    cmd.AddComponent(global, GlobalMonsterPauseData{});
    cmd.AddComponent(global, GlobalBossInfo{});
    return data;
}

bool GlobalInitialSystem::InitDynamicDrop(const GlobalData& data, const app::MissionDeploy& mission,
                                          platform::ecs::CommandBuffer& cmd, platform::ecs::Entity global,
                                          int32_t& missingLevel) {
    // This is the one step that can fail, so it comes before the shuffles and the recording; a
    // battle retrying every frame leaves the fight input's lists in their order.
    auto drop = MakeDynamicDrop(data, mission, mission.GetSpawnTimeLine(), app::FightData::GoldDropCount,
                                missingLevel);
    if (!drop) return false;
    cmd.AddComponent(global, std::move(drop->Exp));
    cmd.AddComponent(global, std::move(drop->Gold));
    cmd.AddBuffer<BossDropItems>(global);
    cmd.AddBuffer<NormalDropItems>(global);
    // The shuffle reorders the fight input's own list in place, and the expansion then follows
    // that order, so the random order is settled here and not when an item drops.
    RandomSort(app::FightData::BossItemDrop);
    for (const BossDropItems& item : ExpandDrops<BossDropItems>(app::FightData::BossItemDrop))
        cmd.AppendToBuffer(global, item);
    RandomSort(app::FightData::NormalItemDrop);
    for (const NormalDropItems& item : ExpandDrops<NormalDropItems>(app::FightData::NormalItemDrop))
        cmd.AppendToBuffer(global, item);
    return true;
}

// The battle:: qualifier selects the free function; the bare name would find this member and call
// itself without end.
void GlobalInitialSystem::RandomSort(std::vector<app::MissionItemDrop>& list) { battle::RandomSort(list); }

void GlobalInitialSystem::OnUpdate() {
    platform::ecs::World& world = GetWorld();
    const platform::ecs::Entity global = world.GetSingletonEntity<GlobalInitTag>();
    if (global.IsNull()) return;

    // Both missing-row checks come before anything is recorded, so a battle that cannot start
    // stays exactly as baked and tries again next frame.
    const auto mission = app::MissionDeploy::GetDeploy(app::FightData::MissionId);
    if (!mission) {
        if (Reported_ != global)
            app::Dbg::LogError("first-frame set-up: table Mission has no row {0}", app::FightData::MissionId);
        Reported_ = global;
        return;
    }

    // A scratch buffer: the drop part can still fail on a missing "Level" row, and then nothing
    // of this update may reach the world.
    platform::ecs::CommandBuffer cmd(world);
    // These two change together on playback: systems that require GlobalInitialized start once the
    // rest of the global state is there as well.
    cmd.AddComponent(global, GlobalInitialized{});
    cmd.RemoveComponent<GlobalInitTag>(global);

    if (auto resources = world.GetBuffer<ResourceBuffer>(global); resources.IsCreated())
        for (const ResourceBuffer& row : resources)
            if (!row.UseHybrid && !row.Prefab.IsNull())
                cmd.AddComponent(row.Prefab, platform::ecs::PostMatrix{PostMatrixOf(row)});

    cmd.AddComponent(global, app::RandomSeed::FromIndex(GetSeedIndex(DeltaTime())));
    cmd.AddComponent(global, InputProperties{});
    // The component is still only recorded at this point and cannot be read from the entity, so
    // the returned copy serves the steps below.
    const GlobalData data = InitGlobalData(*mission, cmd, global);
    int32_t missingLevel = 0;
    if (!InitDynamicDrop(data, *mission, cmd, global, missingLevel)) {
        if (Reported_ != global) app::Dbg::LogError("first-frame set-up: table Level has no row {0}", missingLevel);
        Reported_ = global;
        cmd.Clear();
        return;
    }
    if (data.IsTimeLineSpawn)
        cmd.AddComponent(global, SpawnTimelineInitTag{0});
    else
        cmd.AddComponent(global, MonsterSpawnInitTag{});
    // The clock is changed directly and Clear could not take it back, so this waits until the last
    // failure exit is passed. A step of 0.02 s gives 50 physics steps per second.
    if (auto* clock = world.GetResource<platform::engine::WorldClock>()) clock->SetFixedDeltaTime(kPhysicsStep);
    cmd.Playback();
}

}  // namespace battle
