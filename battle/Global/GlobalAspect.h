// The typed view of the global entity through which battle systems read and write it: its
// records, the shared generator, the template and resource tables and every request queue. Valid
// inside one system update, until the next structural change. Only the global entity has all 33
// types, from the first battle frame on. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "app/Game/FightProps.h"
#include "app/Game/MissionParams.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/ControllerShakeBuffer.h"
#include "battle/Global/CreateBuffData.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/DamageNumberCreateBuffer.h"
#include "battle/Global/DropItemCreateBuffer.h"
#include "battle/Global/DynamicDropData.h"
#include "battle/Global/DynamicDropEvents.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Global/EffectDestroyBuffer.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalBossInfo.h"
#include "battle/Global/GlobalData.h"
#include "battle/Global/GlobalMonsterPauseData.h"
#include "battle/Global/GlobalPrefabs.h"
#include "battle/Global/KillCountSave.h"
#include "battle/Global/MissionDropItems.h"
#include "battle/Global/MonsterCreateBuffer.h"
#include "battle/Global/MonsterDieEvent.h"
#include "battle/Global/PlayCameraShakeBuffer.h"
#include "battle/Global/PlaySoundBuffer.h"
#include "battle/Global/PlayerFeatures.h"
#include "battle/Global/ProgressBarCreateBuffer.h"
#include "battle/Global/RemoveSkillBuffer.h"
#include "battle/Global/ResourceBuffer.h"
#include "battle/Global/SetEntityAlphaBuffer.h"
#include "battle/Global/ShadowCreateBuffer.h"
#include "battle/Global/SpawnFormationBuffer.h"
#include "battle/Global/SummonMonsterCreateBuffer.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace platform::ecs {
// Declaring the class is enough here, since World appears only as a reference parameter.
class World;
}

namespace battle {

// A bundle of handles: copying it copies pointers and buffer views, not the records, so all copies
// act on the same entity. A default-built one holds null pointers, which the accessors below
// dereference without a check; use one that TryGet has returned.
struct GlobalAspect {
    // Systems copy such a buffer into a local variable and remove elements through that copy,
    // which changes the queue on the entity itself.
    template <class T>
    using Queue = platform::ecs::DynamicBuffer<T>;

    // Set by TryGet to the entity it was given; the one member that is not bound from a component.
    platform::ecs::Entity Entity;
    // Points at the bound generator record. CreateRandomSeed and GetUid both go through it, so a
    // draw by one system changes what the next one gets.
    app::RandomSeed* Random = nullptr;
    // Many fields share the name of their own element type. Inside the struct the bare name then
    // means the member, which is why the types are written with battle:: in front.
    Queue<battle::EntityDestroyBuffer> EntityDestroyBuffer;
    Queue<battle::BulletCreateBuffer> BulletCreateBuffer;
    Queue<battle::EffectCreateBuffer> EffectCreateBuffer;
    Queue<battle::EffectDestroyBuffer> EffectDestroyBuffer;
    Queue<battle::DropItemCreateBuffer> DropItemCreateBuffer;
    Queue<battle::SummonMonsterCreateBuffer> SummonCreateBuffer;
    Queue<battle::MonsterCreateBuffer> MonsterCreateBuffer;
    Queue<battle::ProgressBarCreateBuffer> ProgressBarCreateBuffer;
    Queue<battle::ShadowCreateBuffer> ShadowCreateBuffer;
    Queue<battle::SetEntityAlphaBuffer> SetEntityAlphaBuffer;
    // GlobalFactoryNoBurstSystem empties this queue and the next two in a single update, each from
    // its last element to its first.
    Queue<battle::PlaySoundBuffer> PlaySoundBuffer;
    Queue<battle::PlayCameraShakeBuffer> PlayCameraShakeBuffer;
    Queue<battle::ControllerShakeBuffer> ControllerShakeBuffer;
    Queue<battle::SpawnFormationBuffer> SpawnFormationBuffer;
    Queue<battle::DamageNumberCreateBuffer> DamageNumberCreateBuffer;
    Queue<battle::CreateBuffData> CreateBuffData;
    // FactorySkillSystem takes from the front, so a request has to be appended to keep its place
    // in the order, and it may wait several updates.
    Queue<battle::CreateSkillBuffer> CreateSkillBuffer;
    // FactorySkillDeleteSystem works from the end and empties the queue in one update, so two
    // removals appended in turn are carried out in reverse.
    Queue<battle::RemoveSkillBuffer> RemoveSkillBuffer;
    Queue<battle::MonsterDieEvent> MonsterDieEvent;
    Queue<battle::DynamicExpDropEvents> DynamicExpDropEvents;
    Queue<battle::DynamicGoldDropEvents> DynamicGoldDropEvents;
    Queue<battle::NormalDropItems> NormalDropItems;
    Queue<battle::BossDropItems> BossDropItems;
    Queue<battle::PlayerFeatures> PlayerFeatures;
    Queue<battle::KillCountSave> KillCountSaveList;
    // A table to search, not a queue: GetResourceInfo scans it for an id and removes nothing.
    Queue<battle::ResourceBuffer> ResourceList;
    // Const, unlike the records below, so the templates can be read through the aspect but not
    // replaced.
    const battle::GlobalPrefabs* GlobalPrefabs = nullptr;
    // A const aspect does not protect this record: the setters cannot be called on it, but the
    // pointer itself still allows writing.
    battle::GlobalData* GlobalData = nullptr;
    battle::GlobalMonsterPauseData* GlobalMonsterPauseData = nullptr;
    // Has to be present even in a mission without a timeline, where it is disabled and its curve
    // is empty: TryGet looks for the component, not at its values. The same holds for
    // DynamicGoldData.
    battle::DynamicExpData* DynamicExpData = nullptr;
    battle::DynamicGoldData* DynamicGoldData = nullptr;
    battle::GlobalBossInfo* GlobalBossInfo = nullptr;

    // The aspect of an entity carrying all 33 types; nothing otherwise.
    static std::optional<GlobalAspect> TryGet(platform::ecs::World& world, platform::ecs::Entity entity);

    // ---- properties -------------------------------------------------------------------------
    bool NotBatcher() const { return GlobalData->NotBatcher; }
    // The accessors down to VfxAlpha have no setter; they give what MakeGlobalData took from the
    // mission row, the fight input and the settings.
    int32_t MissionId() const { return GlobalData->MissionId; }
    int32_t DefaultCharacterId() const { return GlobalData->DefaultCharacterId; }
    // The mission row's Time, a fixed length; the running clock is MissionTime.
    float TotalMissionTime() const { return GlobalData->TotalMissionTime; }
    bool ShowDamageNumber() const { return GlobalData->ShowDamageNumber; }
    bool IsTimelineSpawn() const { return GlobalData->IsTimeLineSpawn; }
    // The two ends need not mirror each other: 4 chunks of size 10 give -15 to 25. Read both and
    // do not derive one from the other.
    platform::engine::float2 MapAllowHoriz() const { return GlobalData->MapAllowHoriz; }
    platform::engine::float2 MapAllowVert() const { return GlobalData->MapAllowVert; }
    // A chunk count, while MapAllowHoriz is measured in the unit of the chunk size. A 0 means no
    // limit, not an empty map, so test for it before using the value as a size.
    int32_t MapWidth() const { return GlobalData->MapWidthLimit; }
    int32_t MapHeight() const { return GlobalData->MapHeightLimit; }
    // Returns a copy of the whole block, as do MonsterProps and MissionParams. Changing the copy
    // leaves the record as it is, and a repeated call copies again.
    app::FightProps PlayerProps() const { return GlobalData->PlayerProps; }
    app::FightProps MonsterProps() const { return GlobalData->MonsterProps; }
    app::MissionParams MissionParams() const { return GlobalData->GlobalMissionParams; }
    float VfxAlpha() const { return GlobalData->VFXAlpha; }

    // From here to SetCameraFov getters and setters come in pairs. A setter writes straight into
    // the record without a command buffer, so the next read through any aspect of this entity sees
    // the new value.
    bool InPause() const { return GlobalData->InPause; }
    void SetInPause(bool v) { GlobalData->InPause = v; }
    // Starts at the fight input's StartSec together with MissionTime, and gets ahead of it while a
    // boss holds the mission clock.
    float Time() const { return GlobalData->Time; }
    void SetTime(float v) { GlobalData->Time = v; }
    // The raw stored value, which starts at 0. Code that scales a step by it must first turn 0 or
    // less into 1, or the clock would stand still.
    float TimeFactor() const { return GlobalData->TimeFactor; }
    void SetTimeFactor(float v) { GlobalData->TimeFactor = v; }
    float MissionTime() const { return GlobalData->MissionTime; }
    void SetMissionTime(float v) { GlobalData->MissionTime = v; }
    bool MissionEnd() const { return GlobalData->MissionEnd; }
    void SetMissionEnd(bool v) { GlobalData->MissionEnd = v; }
    float DynamicSpawnStartTime() const { return GlobalData->DynamicSpawnStartTime; }
    void SetDynamicSpawnStartTime(float v) { GlobalData->DynamicSpawnStartTime = v; }
    bool SpawnInited() const { return GlobalData->SpawnInited; }
    void SetSpawnInited(bool v) { GlobalData->SpawnInited = v; }
    // All zeros until the first SetScreenBound, so it describes no area before that.
    platform::engine::float4 ScreenBound() const { return GlobalData->ScreenBound; }
    void SetScreenBound(platform::engine::float4 v) { GlobalData->ScreenBound = v; }
    // Only a request: setting it does not change InPause by itself.
    bool PauseTag() const { return GlobalData->PauseTag; }
    void SetPauseTag(bool v) { GlobalData->PauseTag = v; }
    bool UnPauseTag() const { return GlobalData->UnpauseTag; }
    void SetUnPauseTag(bool v) { GlobalData->UnpauseTag = v; }
    // The counters have no increment, so counting up is a read followed by a write, as in
    // SetCurrBossCount(CurrBossCount() + 1). They start at 0.
    int32_t CurrBossCount() const { return GlobalData->CurrBossCount; }
    void SetCurrBossCount(int32_t v) { GlobalData->CurrBossCount = v; }
    int32_t RefreshedBossCount() const { return GlobalData->RefreshedBossCount; }
    void SetRefreshedBossCount(int32_t v) { GlobalData->RefreshedBossCount = v; }
    int32_t TotalBossCount() const { return GlobalData->TotalBossCount; }
    void SetTotalBossCount(int32_t v) { GlobalData->TotalBossCount = v; }
    int32_t KilledBossCount() const { return GlobalData->KilledBossCount; }
    void SetKilledBossCount(int32_t v) { GlobalData->KilledBossCount = v; }
    int32_t RefreshMonsterCount() const { return GlobalData->RefreshMonsterCount; }
    void SetRefreshMonsterCount(int32_t v) { GlobalData->RefreshMonsterCount = v; }
    int32_t KilledMonsterCount() const { return GlobalData->KilledMonsterCount; }
    void SetKilledMonsterCount(int32_t v) { GlobalData->KilledMonsterCount = v; }
    int32_t DynamicSpawnId() const { return GlobalData->DynamicSpawnId; }
    void SetDynamicSpawnId(int32_t v) { GlobalData->DynamicSpawnId = v; }
    float CameraFov() const { return GlobalData->CameraFOV; }
    void SetCameraFov(float v) { GlobalData->CameraFOV = v; }

    // The monster pause has its own record, so setting these flags leaves InPause and the
    // battle-wide requests unchanged.
    bool InMonsterPause() const { return GlobalMonsterPauseData->InMonsterPause; }
    void SetInMonsterPause(bool v) { GlobalMonsterPauseData->InMonsterPause = v; }
    bool PauseMonsterTag() const { return GlobalMonsterPauseData->PauseMonsterTag; }
    void SetPauseMonsterTag(bool v) { GlobalMonsterPauseData->PauseMonsterTag = v; }
    bool UnPauseMonsterTag() const { return GlobalMonsterPauseData->UnpauseMonsterTag; }
    void SetUnPauseMonsterTag(bool v) { GlobalMonsterPauseData->UnpauseMonsterTag = v; }

    // No setter here or for the percentage; a system that changes the shown boss writes through
    // the GlobalBossInfo pointer.
    int32_t CurrBossId() const { return GlobalBossInfo->MonsterId; }
    float CurrBossHpPercent() const { return GlobalBossInfo->HpPercent; }

    // False without a timeline; GetWantExp then gives 0 for any second.
    bool DynamicExpEnable() const { return DynamicExpData->Enable; }
    int32_t TotalExp() const { return DynamicExpData->TotalExp; }
    float AvgExp() const { return DynamicExpData->AvgExp; }
    void SetAvgExp(float v) { DynamicExpData->AvgExp = v; }
    float ExtraExp() const { return DynamicExpData->Extra; }
    void SetExtraExp(float v) { DynamicExpData->Extra = v; }
    int32_t TotalDropExp() const { return DynamicExpData->TotalDrop; }
    void SetTotalDropExp(int32_t v) { DynamicExpData->TotalDrop = v; }

    // Mirrors the experience accessors on a separate record, so the two kinds are tracked apart,
    // though MakeDynamicDrop enables both or neither.
    bool DynamicGoldEnable() const { return DynamicGoldData->Enable; }
    int32_t TotalGold() const { return DynamicGoldData->TotalGold; }
    float AvgGold() const { return DynamicGoldData->AvgGold; }
    void SetAvgGold(float v) { DynamicGoldData->AvgGold = v; }
    float ExtraGold() const { return DynamicGoldData->Extra; }
    void SetExtraGold(float v) { DynamicGoldData->Extra = v; }
    int32_t TotalDropGold() const { return DynamicGoldData->TotalDrop; }
    void SetTotalDropGold(int32_t v) { DynamicGoldData->TotalDrop = v; }

    platform::ecs::Entity ProgressBarPrefab() const { return GlobalPrefabs->ProgressBar; }
    platform::ecs::Entity DamageNumber() const { return GlobalPrefabs->DamageNumber; }
    platform::ecs::Entity ShadowPrefab() const { return GlobalPrefabs->Shadow; }
    platform::ecs::Entity Empty() const { return GlobalPrefabs->Empty; }

    // Bosses always hold the mission clock.
    static constexpr bool TimePauseBoss() { return true; }

    // ---- operations -------------------------------------------------------------------------
    // The first resource row of the id; false and an all-zero row when there is none.
    bool GetResourceInfo(int32_t resourceId, battle::ResourceBuffer& info) const;
    // A fresh generator state for an entity that draws inside jobs; advances the shared one.
    uint32_t CreateRandomSeed() { return Random->CreateRandomSeed(); }
    // The next running id, 1 first.
    uint32_t GetUid() { return Random->GetUid(); }
    // The wanted amount after sec + 1 seconds of the timeline; 0 outside the curve.
    float GetWantExp(int32_t sec) const;
    // Entry 0 already includes the first second's share: at 10 gold a second, sec 0 gives 10 and
    // sec 9 gives 100.
    float GetWantGold(int32_t sec) const;
};

}  // namespace battle
