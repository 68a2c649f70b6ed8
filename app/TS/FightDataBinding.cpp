// FightData for the scripts: the numbers of the fight input as properties, and each list of ids
// as a list object with Add(id), Clear() and Count (a fresh view on every read, always of the
// live list). Assigning an array replaces a list.
#include <algorithm>
#include <cstdint>

#include "app/Game/FightData.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::JsEnvironment;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::ScriptValue;

namespace {

// The functions hold the list by reference, so it must outlive every view a script keeps. The
// where text is copied, because it is used in errors long after this call.
ClassBinding IdListBinding(const std::string& where, std::vector<int32_t>& list) {
    ClassBinding b("List");
    b.Function("Add", 1,
               [&list, where](NativeCall& call) -> ScriptValue {
                   std::string error;
                   std::optional<int32_t> id = Marshal<int32_t>::From(call.Arg(0), error);
                   // A value that does not convert to int32_t fails the call and leaves the list
                   // as it was.
                   if (!id) return call.Fail(where + ".Add: argument 1: " + error);
                   list.push_back(*id);
                   return {};
               })
        .Function("Clear", 0,
                  [&list](NativeCall&) {
                      list.clear();
                      return ScriptValue();
                  })
        .Function("ToArray", 0,
                  [&list](NativeCall&) {
                      // Builds the array as JSON text: the ids 3 and 7 give "[3,7]", an empty list
                      // gives "[]". The script gets a copy, so changing that array does not touch
                      // the list.
                      std::string json = "[";
                      for (size_t i = 0; i < list.size(); ++i) {
                          if (i) json += ',';
                          json += std::to_string(list[i]);
                      }
                      return ScriptValue(platform::js::JsonText{json + "]"});
                  })
        .Property("Count", [&list](NativeCall&) {
            // The size is capped at INT32_MAX before the cast, so it cannot turn negative.
            return ScriptValue(static_cast<int32_t>(std::min<size_t>(list.size(), INT32_MAX)));
        });
    return b;
}

void IdList(ClassBinding& b, JsEnvironment& env, const std::string& name, std::vector<int32_t>& list) {
    // Prefixes the errors, for example "FightData.PlayerSkills.Add: argument 1: ...".
    const std::string where = "FightData." + name;
    b.Property(
        name,
        [&env, &list, where](NativeCall&) -> ScriptValue {
            // If the environment cannot make the object, the script reads null.
            std::optional<platform::js::ScriptObject> view = env.NewObject(IdListBinding(where, list));
            return view ? ScriptValue(*view) : ScriptValue::Null();
        },
        [&list, where](NativeCall& call) -> ScriptValue {
            const platform::js::ScriptObject* array = call.Arg(0).AsObject();
            if (!array || !array->IsArray()) return call.Fail(where + ": expected an array of ids");
            // The ids are collected aside first, so when the last of three elements fails to
            // convert, the first two are dropped and the live list keeps its old content.
            std::vector<int32_t> ids;
            for (const ScriptValue& element : array->Elements()) {
                std::string error;
                std::optional<int32_t> id = Marshal<int32_t>::From(element, error);
                if (!id) return call.Fail(where + ": " + error);
                ids.push_back(*id);
            }
            // Only the content is replaced; the vector object stays the same, so views handed out
            // earlier show the new ids.
            list = std::move(ids);
            return {};
        });
}

}  // namespace

// The list properties keep a reference to env for making views, so it has to outlive this binding.
ClassBinding FightDataBinding(JsEnvironment& env) {
    ClassBinding b("FightData");
    b.Field("MissionId", FightData::MissionId)
        .Field("CharacterId", FightData::CharacterId)
        .Field("GoldDropCount", FightData::GoldDropCount);
    IdList(b, env, "PlayerFeatures", FightData::PlayerFeatures);
    IdList(b, env, "PlayerSkills", FightData::PlayerSkills);
    IdList(b, env, "SmallSkills", FightData::SmallSkills);
    IdList(b, env, "EliteSkills", FightData::EliteSkills);
    IdList(b, env, "BossSkills", FightData::BossSkills);
    return b;
}

}  // namespace app
