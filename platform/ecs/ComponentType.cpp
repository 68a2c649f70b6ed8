#include "platform/ecs/ComponentType.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/engine/EngineLog.h"

namespace platform::ecs {

namespace {

// The type table is filled once per type and never moves, so readers on any thread need no lock.
struct TypeTable {
    std::array<ComponentTypeInfo, MaxComponentTypes> Infos;
    std::atomic<TypeId> Count{0};
    std::mutex Mutex;
};

TypeTable& Table() {
    static TypeTable table;
    return table;
}

}  // namespace

TypeId detail::RegisterType(ComponentTypeInfo info) {
    TypeTable& t = Table();
    std::lock_guard lock(t.Mutex);
    const TypeId id = t.Count.load(std::memory_order_relaxed);
    if (id >= MaxComponentTypes) {
        platform::engine::EngineLog::Error("ecs: too many component types");
        std::abort();
    }
    info.Id = id;
    t.Infos[id] = info;
    t.Count.store(id + 1, std::memory_order_release);
    return id;
}

const ComponentTypeInfo& TypeInfoOf(TypeId id) { return Table().Infos[id]; }

TypeId RegisteredTypeCount() { return Table().Count.load(std::memory_order_acquire); }

}  // namespace platform::ecs
