// One loaded table: its rows by key, in the order each key was first stored.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/Resource/TableT/BaseDeploy.h"
#include "app/Resource/TableT/TableKey.h"

namespace app {

class Table {
public:
    using Row = std::pair<TableKey, std::shared_ptr<const BaseDeploy>>;
    using const_iterator = std::vector<Row>::const_iterator;

    Table(std::type_index recordType, std::string md5) : type(recordType), md5(std::move(md5)) {}

    std::type_index type;  // the record class of the rows
    std::string md5;       // lower-case hex MD5 of the whole table text

    // The row stored under the key, or null.
    std::shared_ptr<const BaseDeploy> GetSection(const TableKey& key) const;
    bool Contains(const TableKey& key) const { return index_.count(key) != 0; }
    // Stores a row; a key already present is replaced in place.
    void SetSection(TableKey key, std::shared_ptr<const BaseDeploy> record);
    size_t count() const { return rows_.size(); }

    // The row of the key; else the row of the largest integer key k with 0 < k < key; else the
    // row of the integer key 0; else null. Text keys take no part; a text request finds only
    // its exact row.
    std::shared_ptr<const BaseDeploy> GetSectionEqualOrLess(const TableKey& key) const;

    const_iterator begin() const { return rows_.begin(); }
    const_iterator end() const { return rows_.end(); }

private:
    std::vector<Row> rows_;
    std::unordered_map<TableKey, size_t, TableKeyHash> index_;
};

}  // namespace app
