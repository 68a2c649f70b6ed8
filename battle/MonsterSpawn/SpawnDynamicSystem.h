// The dynamic top-up of a timeline mission: at most once a second of mission time it compares the
// timeline monsters alive or promised with a target that grows over the current row's window,
// and when the field is thinner adds single-monster records a few hundredths of a second apart.
#pragma once

#include <cstdint>

#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class SpawnDynamicSystem : public platform::ecs::SystemBase {
public:
    // At most this many records per check: content with absurd counts must not stall the frame.
    static constexpr int32_t MaxRecordsPerCheck = 1000;
    static constexpr float RecordSpacing = 0.05f;
    static constexpr float CheckInterval = 1.0f;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // Mission time of the last check; a new world starts a new battle, so it is never reset.
    float PrevUpdateTime_ = 0;
    platform::ecs::EntityQuery<const SpawnMonsterProperties> Records_;
};

}  // namespace battle
