// Asks for a row some rows ahead of the one a storage-table loop is on. Loops that read only a
// line or two of each wide row (a bullet's is five lines) wait on memory, not on their work: with
// the next rows already on their way, the waits overlap. A hint only: nothing is read, so an
// address past the table's end costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ecs/DynamicBuffer.h"

namespace battle {

// The line at byte `offset` of the row `Ahead` rows after `row`.
template <size_t Ahead = 8, class T>
inline void PrefetchRowAhead(const T& row, size_t offset = 0) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(&row) + Ahead * sizeof(T) + offset;
    __builtin_prefetch(reinterpret_cast<const void*>(at));
}

// A list's first and last entries: they live in the buffer blocks, not beside the list, so a walk
// over many lists waits on each list's entries unless they are asked for ahead of it.
template <class T>
inline void PrefetchEntries(platform::ecs::DynamicBuffer<T> list) {
    if (list.IsEmpty()) return;
    __builtin_prefetch(list.begin());
    __builtin_prefetch(list.end() - 1);
}

}  // namespace battle
