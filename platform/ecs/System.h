// Systems and groups. A system declares its needs in OnCreate (RequireForUpdate<T>()) and builds
// its queries and lookups there; the world runs it only while each need exists on some
// non-template entity. Structural changes go to Commands(), the system's own command buffer, which
// is played back right after OnUpdate returns, so they are visible to every later system.
//
// A group runs its children once each, in the order they were added; the order is given, never
// sorted. Engine steps are named slots in that order, with an optional action.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/World.h"

namespace platform::ecs {

enum class SystemKind : uint8_t { System, Group };

class SystemBase;

// Told about every system update of the world whose resource it is (a profiler): Enter before
// OnUpdate, Leave after the command buffer's playback; a group's members are entered inside it.
// Without one an update costs one resource lookup more.
class UpdateObserver {
public:
    virtual void Enter(const SystemBase& system) = 0;
    virtual void Leave(const SystemBase& system) = 0;
    // Between OnUpdate and the playback of a non-empty command buffer (a profiler's split of the
    // two).
    virtual void BeforePlayback(const SystemBase& system) { (void)system; }

protected:
    ~UpdateObserver() = default;
};

class SystemBase {
public:
    explicit SystemBase(std::string name = {}, SystemKind kind = SystemKind::System, bool engine = false)
        : Name_(std::move(name)), Kind_(kind), Engine_(engine) {}
    virtual ~SystemBase();
    SystemBase(const SystemBase&) = delete;
    SystemBase& operator=(const SystemBase&) = delete;

    const std::string& Name() const { return Name_; }
    SystemKind Kind() const { return Kind_; }
    // The engine's own steps and groups, as opposed to the application's systems.
    bool IsEngine() const { return Engine_; }
    std::span<const TypeId> Needs() const { return Needs_; }

    // The run rule: every need exists on some non-template entity right now.
    bool ShouldRun() const {
        for (TypeId t : Needs_)
            if (World_->LiveCount(t) == 0) return false;
        return true;
    }
    // Applies the run rule, then OnUpdate, then plays back the command buffer.
    void Update();
    // How many times OnUpdate has run.
    uint64_t UpdateCount() const { return UpdateCount_; }

protected:
    virtual void OnCreate() {}
    virtual void OnUpdate() {}
    virtual void OnDestroy() {}

    World& GetWorld() const { return *World_; }
    CommandBuffer& Commands();
    template <class T>
    void RequireForUpdate() { RequireForUpdate(TypeIdOf<T>()); }
    void RequireForUpdate(TypeId t) { Needs_.push_back(t); }
    const WorldTime& Time() const { return World_->Time(); }
    float DeltaTime() const { return World_->Time().DeltaTime; }

    template <class... Ts>
    EntityQuery<Ts...> Query() { return World_->Query<Ts...>(); }
    template <class T>
    ComponentLookup<T> Lookup() { return World_->Lookup<T>(); }
    template <class T>
    BufferLookup<T> LookupBuffer() { return World_->LookupBuffer<T>(); }

private:
    friend class World;

    World* World_ = nullptr;
    std::string Name_;
    SystemKind Kind_;
    bool Engine_;
    std::vector<TypeId> Needs_;
    std::unique_ptr<CommandBuffer> Commands_;
    uint64_t UpdateCount_ = 0;
};

class SystemGroup : public SystemBase {
public:
    explicit SystemGroup(std::string name = {}, bool engine = false)
        : SystemBase(std::move(name), SystemKind::Group, engine) {}
    void Add(SystemBase& child) { Children_.push_back(&child); }
    std::span<SystemBase* const> Children() const { return Children_; }

protected:
    void OnUpdate() override;

private:
    std::vector<SystemBase*> Children_;
};

class EngineStep : public SystemBase {
public:
    using Action = std::function<void(World&)>;
    explicit EngineStep(std::string name, Action action = {})
        : SystemBase(std::move(name), SystemKind::System, true), Action_(std::move(action)) {}
    void SetAction(Action action) { Action_ = std::move(action); }

protected:
    void OnUpdate() override {
        if (Action_) Action_(GetWorld());
    }

private:
    Action Action_;
};

// An engine group: a slot in the order that engine code may fill with steps.
class EngineGroup : public SystemGroup {
public:
    explicit EngineGroup(std::string name) : SystemGroup(std::move(name), true) {}
};

}  // namespace platform::ecs
