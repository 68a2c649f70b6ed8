// What the table checks share: id lookups that stay quiet about a missing table (the check runs
// over thousands of references, and a missing table already shows as one finding per reference),
// parameter-to-id truncation, and how numbers and enum members read in a finding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/Resource/TableT/TableDatabase.h"
#include "app/Utility/MathHelper.h"
#include "platform/reflect/ReflectEnum.h"

namespace app::table_check {

template <typename T, typename Key>
bool Exists(Key id) {
    const TableT<T> table(TableDatabase::Load(RecordClass::Of<T>(), T::TableName));
    return table.GetSection(id) != nullptr;
}

// Parameters are doubles in the tables; NaN and huge values must land on some id, never on UB.
inline int32_t ToId(double value) { return MathHelper::ToInt(value); }

// The parameter as the table author wrote it: 1001.9 stays "1001.9", 5 reads "5".
std::string Number(double value);

template <platform::reflect::NamedEnum E>
std::string Name(E value) {
    const std::string_view name = EnumName(value);
    if (name.empty()) return std::to_string(static_cast<int64_t>(value));
    return std::string(name);
}

// Drops the cached table so that loading it again with an error list reports its parse errors,
// also when a lookup earlier in the run loaded it without one.
template <typename T>
TableT<T> LoadChecked(std::string_view name, ErrorList& errors) {
    TableDatabase::UnLoad(name);
    return TableDatabase::Load<T>(name, &errors);
}

}  // namespace app::table_check
