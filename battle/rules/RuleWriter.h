// Where a rule records what it changes: the caller's own command buffer on the main thread, or a
// job's parallel writer with the sort key of the entity the job processes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Entity.h"

namespace battle {

class RuleWriter {
public:
    using CommandBuffer = platform::ecs::CommandBuffer;
    using Entity = platform::ecs::Entity;

    RuleWriter(CommandBuffer& buffer) : Serial_(&buffer) {}  // NOLINT: a buffer is a writer
    RuleWriter(CommandBuffer::ParallelWriter writer, int32_t sortKey) : Keyed_(writer), Key_(sortKey) {}

    template <class T>
    void Append(Entity e, T element) {
        if (Serial_) Serial_->AppendToBuffer(e, element);
        else Keyed_->AppendToBuffer(Key_, e, element);
    }
    template <class T>
    void SetBufferEnabled(Entity e, bool enabled) {
        if (Serial_) Serial_->SetBufferEnabled<T>(e, enabled);
        else Keyed_->SetBufferEnabled<T>(Key_, e, enabled);
    }
    template <class T>
    void SetComponent(Entity e, T value) {
        if (Serial_) Serial_->SetComponent(e, value);
        else Keyed_->SetComponent(Key_, e, value);
    }
    template <class T>
    void SetComponentEnabled(Entity e, bool enabled) {
        if (Serial_) Serial_->SetComponentEnabled<T>(e, enabled);
        else Keyed_->SetComponentEnabled<T>(Key_, e, enabled);
    }
    // Appends and enables: how every request buffer is written.
    template <class T>
    void AppendEnabled(Entity e, T element) {
        Append(e, element);
        SetBufferEnabled<T>(e, true);
    }

private:
    CommandBuffer* Serial_ = nullptr;
    std::optional<CommandBuffer::ParallelWriter> Keyed_;
    int32_t Key_ = 0;
};

}  // namespace battle
