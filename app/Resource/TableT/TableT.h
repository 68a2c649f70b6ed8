// A typed view of a table: rows read as T, or null for a row of another class (a table first
// loaded under the same name for another class).
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "app/Resource/TableT/Table.h"

namespace app {

template <typename T>
class TableT {
public:
    TableT() = default;
    explicit TableT(std::shared_ptr<const Table> t) : table(std::move(t)) {}

    std::shared_ptr<const Table> table;

    explicit operator bool() const { return table != nullptr; }
    size_t Count() const { return table ? table->count() : 0; }

    std::shared_ptr<const T> GetSection(const TableKey& key) const { return As(table ? table->GetSection(key) : nullptr); }
    std::shared_ptr<const T> GetSection(int32_t key) const { return GetSection(TableKey::Int(key)); }
    template <platform::reflect::NamedEnum E>
    std::shared_ptr<const T> GetSection(E key) const {
        return GetSection(TableKey::Enum(key));
    }
    std::shared_ptr<const T> GetSection(std::string key) const { return GetSection(TableKey::Text(std::move(key))); }
    template <typename K>
    std::shared_ptr<const T> operator[](K&& key) const {
        return GetSection(std::forward<K>(key));
    }

    std::shared_ptr<const T> GetSectionEqualOrLess(const TableKey& key) const {
        return As(table ? table->GetSectionEqualOrLess(key) : nullptr);
    }
    std::shared_ptr<const T> GetSectionEqualOrLess(int32_t key) const { return GetSectionEqualOrLess(TableKey::Int(key)); }

    // Stores the record under the key, or replaces the row there, in the table itself: every later
    // read of the table, through this view or any other (the cached table is shared), sees it. A
    // view of no table ignores it. This is the indexer's write too; the indexer itself only reads.
    void SetSection(const TableKey& key, std::shared_ptr<const T> record) const {
        if (!table) return;
        // Every table is made writable by its loader; the view hands out its rows read-only.
        std::const_pointer_cast<Table>(table)->SetSection(key, std::move(record));
    }
    void SetSection(int32_t key, std::shared_ptr<const T> record) const {
        SetSection(TableKey::Int(key), std::move(record));
    }
    void SetSection(std::string key, std::shared_ptr<const T> record) const {
        SetSection(TableKey::Text(std::move(key)), std::move(record));
    }

    // The stored row as it is, whatever its class.
    std::shared_ptr<const BaseDeploy> GetSectionObj(const TableKey& key) const {
        return table ? table->GetSection(key) : nullptr;
    }

    class Enumerator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::shared_ptr<const T>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        Enumerator() = default;
        explicit Enumerator(Table::const_iterator it) : it_(it) {}
        value_type operator*() const { return As(it_->second); }
        const TableKey& Key() const { return it_->first; }
        Enumerator& operator++() {
            ++it_;
            return *this;
        }
        Enumerator operator++(int) {
            Enumerator copy = *this;
            ++it_;
            return copy;
        }
        friend bool operator==(const Enumerator& a, const Enumerator& b) { return a.it_ == b.it_; }

    private:
        Table::const_iterator it_{};
    };

    Enumerator begin() const { return table ? Enumerator(table->begin()) : Enumerator(); }
    Enumerator end() const { return table ? Enumerator(table->end()) : Enumerator(); }

private:
    static std::shared_ptr<const T> As(const std::shared_ptr<const BaseDeploy>& row) {
        return std::dynamic_pointer_cast<const T>(row);
    }
};

}  // namespace app
