// The static accessors every record class offers, told once: `GetTable` (the typed table of the
// class's table name) and `GetDeploy` (one row by id).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Resource/TableT/BaseDeploy.h"
#include "app/Resource/TableT/TableDatabase.h"

namespace app {

template <typename T>
struct TableAccess : BaseDeploy {
    static TableT<T> GetTable(ErrorList* errors = nullptr) { return TableDatabase::Load<T>(T::TableName, errors); }

    // Every row in table order; empty when the table is missing.
    static std::vector<std::shared_ptr<const T>> GetTableRows(ErrorList* errors = nullptr) {
        std::vector<std::shared_ptr<const T>> rows;
        const TableT<T> table = GetTable(errors);
        for (auto row : table)
            if (row) rows.push_back(std::move(row));
        return rows;
    }
};

template <typename T, typename Key = int32_t>
struct DeployAccess : TableAccess<T> {
    // The row of the id, or null. The id is a key of the key field's type.
    static std::shared_ptr<const T> GetDeploy(Key id) { return TableAccess<T>::GetTable().GetSection(id); }
};

}  // namespace app
