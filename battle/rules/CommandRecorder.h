// The caller's command buffer as the entity constructors record into it: the serial buffer of a
// main-thread update, or a job's parallel writer with the sort key of the entity the job is about.
// Either way the constructors write the same commands in the same order.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Entity.h"

namespace battle {

class CommandRecorder {
public:
    using CommandBuffer = platform::ecs::CommandBuffer;
    using Entity = platform::ecs::Entity;

    CommandRecorder(CommandBuffer& serial) : Serial_(&serial) {}  // NOLINT: a buffer is a recorder
    CommandRecorder(CommandBuffer::ParallelWriter writer, int32_t sortKey) : Writer_(writer), Key_(sortKey) {}

    Entity Instantiate(Entity source) { return Writer_ ? Writer_->Instantiate(Key_, source) : Serial_->Instantiate(source); }
    Entity CreateEntity() { return Writer_ ? Writer_->CreateEntity(Key_) : Serial_->CreateEntity(); }
    template <class T>
    void AddComponent(Entity e, T value = T{}) {
        if (Writer_) Writer_->AddComponent(Key_, e, std::move(value));
        else Serial_->AddComponent(e, std::move(value));
    }
    template <class T>
    void SetComponent(Entity e, T value) {
        if (Writer_) Writer_->SetComponent(Key_, e, std::move(value));
        else Serial_->SetComponent(e, std::move(value));
    }
    template <class T>
    void SetComponentEnabled(Entity e, bool enabled) {
        if (Writer_) Writer_->SetComponentEnabled<T>(Key_, e, enabled);
        else Serial_->SetComponentEnabled<T>(e, enabled);
    }
    template <class T>
    void AddBuffer(Entity e) {
        if (Writer_) Writer_->AddBuffer<T>(Key_, e);
        else Serial_->AddBuffer<T>(e);
    }
    template <class T>
    void AppendToBuffer(Entity e, T element) {
        if (Writer_) Writer_->AppendToBuffer(Key_, e, std::move(element));
        else Serial_->AppendToBuffer(e, std::move(element));
    }
    template <class T>
    void SetBufferEnabled(Entity e, bool enabled) {
        if (Writer_) Writer_->SetBufferEnabled<T>(Key_, e, enabled);
        else Serial_->SetBufferEnabled<T>(e, enabled);
    }
    // An enableable component added with its value and disabled at once.
    template <class T>
    void AddDisabled(Entity e, T value = T{}) {
        AddComponent(e, std::move(value));
        SetComponentEnabled<T>(e, false);
    }
    template <class T>
    void AddDisabledBuffer(Entity e) {
        AddBuffer<T>(e);
        SetBufferEnabled<T>(e, false);
    }

    // The serial buffer, or null for a parallel writer (for helpers that take only the serial form).
    CommandBuffer* Serial() const { return Serial_; }
    std::optional<CommandBuffer::ParallelWriter> Writer() const { return Writer_; }
    int32_t SortKey() const { return Key_; }

private:
    CommandBuffer* Serial_ = nullptr;
    std::optional<CommandBuffer::ParallelWriter> Writer_;
    int32_t Key_ = 0;
};

}  // namespace battle
