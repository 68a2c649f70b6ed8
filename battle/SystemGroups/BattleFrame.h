// The battle's frame: the 14 system groups and 117 systems placed among the engine's steps in
// their resolved order. The order is held as a list; nothing is sorted. The world creates every
// system once and keeps it for the life of the process; between battles they idle because their
// needs are missing.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ecs/FrameRunner.h"

namespace battle {

class BattleFrame {
public:
    // Gives a system to place instead of the named one (the world owns it); null keeps the
    // named one.
    using Replacement = std::function<platform::ecs::SystemBase*(platform::ecs::World&, std::string_view name)>;

    explicit BattleFrame(platform::ecs::FrameRunner& runner, const Replacement& replace = {});

    // The 117 systems and the 14 groups, each in execution order.
    std::span<platform::ecs::SystemBase* const> Systems() const { return Systems_; }
    std::span<platform::ecs::SystemGroup* const> Groups() const { return Groups_; }
    platform::ecs::SystemBase* Find(std::string_view name) const;

private:
    template <class S>
    platform::ecs::SystemBase& System();
    template <class G>
    G& Group();

    platform::ecs::FrameRunner* Runner_;
    const Replacement* Replace_;
    std::vector<platform::ecs::SystemBase*> Systems_;
    std::vector<platform::ecs::SystemGroup*> Groups_;
};

}  // namespace battle
