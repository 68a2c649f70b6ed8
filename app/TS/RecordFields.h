// How a plain record of the system crosses to the scripts by field name: as a view whose
// properties read and write the record in place (a static record), or as a fresh plain object
// (a copy, for list elements). Reading a script object into a record takes the fields it names
// and leaves the others at their defaults; a field of the wrong kind fails with its name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/js/ClassBinding.h"
#include "platform/js/JsEnvironment.h"
#include "platform/js/ScriptMarshal.h"

namespace app::script_records {

template <typename T>
struct RecordField {
    std::string Name;
    std::function<platform::js::ScriptValue(const T&)> Get;
    std::function<bool(T&, const platform::js::ScriptValue&, std::string& error)> Set;
};

template <typename T>
using RecordFields = std::vector<RecordField<T>>;

// A member of a marshalled type; an enum member crosses as its number.
template <typename T, typename M>
RecordField<T> Member(std::string name, M T::*member) {
    using Wire = std::conditional_t<std::is_enum_v<M>, int32_t, M>;
    return {std::move(name),
            [member](const T& r) { return platform::js::Marshal<Wire>::To(static_cast<Wire>(r.*member)); },
            [member](T& r, const platform::js::ScriptValue& v, std::string& error) {
                std::optional<Wire> value = platform::js::Marshal<Wire>::From(v, error);
                if (!value) return false;
                r.*member = static_cast<M>(*value);
                return true;
            }};
}

// The script object's fields into a record; false with "<field>: <reason>" on a wrong kind.
template <typename T>
bool ReadRecord(const RecordFields<T>& fields, const platform::js::ScriptValue& v, T& out, std::string& error) {
    const platform::js::ScriptObject* obj = v.AsObject();
    if (!obj || obj->IsArray() || obj->IsCallable()) {
        error = "expected a record object";
        return false;
    }
    for (const RecordField<T>& field : fields) {
        platform::js::ScriptValue value = obj->Get(field.Name);
        if (value.IsUndefined()) continue;
        std::string reason;
        if (!field.Set(out, value, reason)) {
            error = field.Name + ": " + reason;
            return false;
        }
    }
    return true;
}

inline nlohmann::ordered_json ToJson(const platform::js::ScriptValue& v) {
    using platform::js::ValueKind;
    switch (v.Kind()) {
        case ValueKind::Bool: return v.ToBool();
        case ValueKind::Int32: return v.ToInt32();
        case ValueKind::Double: return v.ToNumber();
        case ValueKind::String: return *v.AsString();
        case ValueKind::Record: {
            nlohmann::ordered_json out = nlohmann::ordered_json::object();
            for (const platform::js::NumberField& f : *v.AsRecord()) out[f.Name] = f.Value;
            return out;
        }
        default: return nullptr;
    }
}

// Copies of the records, as a JSON array of plain objects.
template <typename T>
platform::js::JsonText ToJsonArray(const RecordFields<T>& fields, const std::vector<T>& records) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const T& r : records) {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (const RecordField<T>& field : fields) row[field.Name] = ToJson(field.Get(r));
        out.push_back(std::move(row));
    }
    return {out.dump()};
}

// A view of one record that lives as long as the environment: each field a property.
template <typename T>
platform::js::ClassBinding RecordView(const std::string& where, const RecordFields<T>& fields, T& record) {
    platform::js::ClassBinding b(where);
    for (const RecordField<T>& field : fields) {
        b.Property(
            field.Name, [&record, get = field.Get](platform::js::NativeCall&) { return get(record); },
            [&record, set = field.Set, at = where + "." + field.Name](platform::js::NativeCall& call) {
                std::string error;
                if (!set(record, call.Arg(0), error)) return call.Fail(at + ": " + error);
                return platform::js::ScriptValue();
            });
    }
    return b;
}

// A view of one list: Add(item), Clear(), Count and ToArray() (copies). The list itself is never
// replaced, so a view taken earlier still shows it.
template <typename T, typename ReadItem, typename ItemsToScript>
platform::js::ClassBinding ListView(const std::string& where, std::vector<T>& list, ReadItem readItem,
                                    ItemsToScript itemsToScript) {
    platform::js::ClassBinding b(where);
    b.Function("Add", 1,
               [&list, where, readItem](platform::js::NativeCall& call) -> platform::js::ScriptValue {
                   std::string error;
                   std::optional<T> item = readItem(call.Arg(0), error);
                   if (!item) return call.Fail(where + ".Add: argument 1: " + error);
                   list.push_back(std::move(*item));
                   return {};
               })
        .Function("Clear", 0,
                  [&list](platform::js::NativeCall&) {
                      list.clear();
                      return platform::js::ScriptValue();
                  })
        .Function("ToArray", 0, [&list, itemsToScript](platform::js::NativeCall&) { return itemsToScript(list); })
        .Property("Count", [&list](platform::js::NativeCall&) {
            return platform::js::ScriptValue(static_cast<int32_t>(std::min<size_t>(list.size(), INT32_MAX)));
        });
    return b;
}

// A static property holding a list: reading it gives a fresh view; assigning an array replaces
// the list's contents (all items are read first, so a bad item changes nothing).
template <typename T, typename ReadItem, typename ItemsToScript>
void ListProperty(platform::js::ClassBinding& b, platform::js::JsEnvironment& env, const std::string& owner,
                  const std::string& name, std::vector<T>& list, ReadItem readItem, ItemsToScript itemsToScript) {
    const std::string where = owner + "." + name;
    b.Property(
        name,
        [&env, &list, where, readItem, itemsToScript](platform::js::NativeCall&) -> platform::js::ScriptValue {
            std::optional<platform::js::ScriptObject> view = env.NewObject(ListView(where, list, readItem, itemsToScript));
            return view ? platform::js::ScriptValue(*view) : platform::js::ScriptValue::Null();
        },
        [&list, where, readItem](platform::js::NativeCall& call) -> platform::js::ScriptValue {
            const platform::js::ScriptObject* array = call.Arg(0).AsObject();
            if (!array || !array->IsArray()) return call.Fail(where + ": expected an array");
            std::vector<T> items;
            for (const platform::js::ScriptValue& element : array->Elements()) {
                std::string error;
                std::optional<T> item = readItem(element, error);
                if (!item) return call.Fail(where + ": " + error);
                items.push_back(std::move(*item));
            }
            list = std::move(items);
            return {};
        });
}

// A static record property: reading it gives a live view; assigning an object sets the fields
// it names (the others keep their values).
template <typename T>
void RecordProperty(platform::js::ClassBinding& b, platform::js::JsEnvironment& env, const std::string& owner,
                    const std::string& name, const RecordFields<T>& fields, T& record) {
    const std::string where = owner + "." + name;
    b.Property(
        name,
        [&env, &record, &fields, where](platform::js::NativeCall&) -> platform::js::ScriptValue {
            std::optional<platform::js::ScriptObject> view = env.NewObject(RecordView(where, fields, record));
            return view ? platform::js::ScriptValue(*view) : platform::js::ScriptValue::Null();
        },
        [&record, &fields, where](platform::js::NativeCall& call) -> platform::js::ScriptValue {
            T copy = record;
            std::string error;
            if (!ReadRecord(fields, call.Arg(0), copy, error)) return call.Fail(where + ": " + error);
            record = copy;
            return {};
        });
}

}  // namespace app::script_records
