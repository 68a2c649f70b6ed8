/*
 * Keeps the rows in a vector in first-stored order, with a hash index from key to position in that
 * vector. Positions stay valid because rows are added or replaced here but never removed.
 */
#include "app/Resource/TableT/Table.h"

namespace app {

std::shared_ptr<const BaseDeploy> Table::GetSection(const TableKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : rows_[it->second].second;
}

void Table::SetSection(TableKey key, std::shared_ptr<const BaseDeploy> record) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        rows_[it->second].second = std::move(record);
        return;
    }
    index_.emplace(key, rows_.size());
    rows_.emplace_back(std::move(key), std::move(record));
}

std::shared_ptr<const BaseDeploy> Table::GetSectionEqualOrLess(const TableKey& key) const {
    if (auto exact = GetSection(key)) return exact;
    const auto wanted = key.Number();
    if (!wanted) return nullptr;
    const Row* best = nullptr;
    int64_t bestKey = 0;
    for (const Row& row : rows_) {
        const auto k = row.first.Number();
        if (!k) continue;
        // With integer keys 0, 1, 5 and 10, a request for 7 finds 5, and one for -3 matches
        // nothing here and falls back to key 0.
        if (*k > 0 && *k < *wanted && (!best || *k > bestKey)) {
            best = &row;
            bestKey = *k;
        }
    }
    if (best) return best->second;
    return GetSection(TableKey::Int(0));
}

}  // namespace app
