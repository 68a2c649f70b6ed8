#include "SystemProfile.h"

#include <algorithm>
#include <functional>

#include "platform/ecs/World.h"

namespace game {

void SystemProfile::Track(const platform::ecs::World& world) {
    Entries_.clear();
    for (const auto& owned : world.Systems()) Entries_.push_back({owned.get(), 0, 0});
    std::sort(Entries_.begin(), Entries_.end(), [](const Entry& a, const Entry& b) {
        return std::less<const platform::ecs::SystemBase*>()(a.System, b.System);
    });
    Depth_ = 0;
}

SystemProfile::Entry* SystemProfile::Lookup(const platform::ecs::SystemBase& system) {
    auto it = std::lower_bound(Entries_.begin(), Entries_.end(), &system, [](const Entry& e, const platform::ecs::SystemBase* s) {
        return std::less<const platform::ecs::SystemBase*>()(e.System, s);
    });
    return it != Entries_.end() && it->System == &system ? &*it : nullptr;
}

const SystemProfile::Entry* SystemProfile::Find(const platform::ecs::SystemBase& system) const {
    return const_cast<SystemProfile*>(this)->Lookup(system);
}

void SystemProfile::Enter(const platform::ecs::SystemBase& system) {
    // Deeper nesting than any frame has is not timed, but keeps the pairs matched.
    if (Depth_ < kMaxDepth) Stack_[Depth_] = {Lookup(system), Clock::now()};
    ++Depth_;
}

void SystemProfile::Leave(const platform::ecs::SystemBase&) {
    if (Depth_ == 0) return;
    --Depth_;
    if (Depth_ >= kMaxDepth) return;
    const Open& open = Stack_[Depth_];
    if (open.Timed == nullptr) return;
    open.Timed->Nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - open.Start).count();
    ++open.Timed->Updates;
}

std::vector<SystemProfile::Entry> SystemProfile::Costliest(size_t count) const {
    std::vector<Entry> systems;
    for (const Entry& e : Entries_)
        if (e.System->Kind() == platform::ecs::SystemKind::System) systems.push_back(e);
    std::sort(systems.begin(), systems.end(), [](const Entry& a, const Entry& b) {
        if (a.Nanoseconds != b.Nanoseconds) return a.Nanoseconds > b.Nanoseconds;
        return a.System->Name() < b.System->Name();
    });
    if (systems.size() > count) systems.resize(count);
    return systems;
}

}  // namespace game
