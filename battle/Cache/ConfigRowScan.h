// The one lookup rule of the config cache: scan a row array from its start and copy out the first
// row whose Id matches; on a miss (or a blob never built) the copy is an all-zero row.
#pragma once

#include <vector>

#include "battle/Cache/CacheProperties.h"

namespace battle {

// The same scan, giving the row in place (null on a miss) for a caller that reads a few cells of it.
template <class Root, class Row, class Id>
const Row* FindConfigRow(const CacheBlob<Root>& blob, std::vector<Row> Root::*array, Id id) {
    if (blob)
        for (const Row& row : (*blob).*array)
            if (row.Id == id) return &row;
    return nullptr;
}

template <class Root, class Row, class Id>
bool ScanConfigRows(const CacheBlob<Root>& blob, std::vector<Row> Root::*array, Id id, Row& out) {
    if (blob)
        for (const Row& row : (*blob).*array)
            if (row.Id == id) {
                out = row;
                return true;
            }
    out = Row{};
    return false;
}

}  // namespace battle
