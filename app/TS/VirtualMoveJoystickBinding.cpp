// VirtualMoveJoystick for the scripts: the move input statics (Mode a number of EMoveJoyMode,
// Direction an {x, y} vector, Percent a number), ReBind of the battle overlay's stick, and
// EMoveJoyMode's members as numbers.
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/BattleUI/MobileBattleUI.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using battle::EMoveJoyMode;
using platform::js::ClassBinding;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::ScriptValue;

ClassBinding VirtualMoveJoystickBinding() {
    ClassBinding b("VirtualMoveJoystick");
    b.Property(
         "Mode", [](NativeCall&) { return ScriptValue(static_cast<int32_t>(VirtualMoveJoystick::Mode)); },
         [](NativeCall& call) -> ScriptValue {
             std::string error;
             std::optional<int32_t> mode = Marshal<int32_t>::From(call.Arg(0), error);
             if (!mode || (*mode != 0 && *mode != 1))
                 return call.Fail("VirtualMoveJoystick.Mode: expected 0 (None) or 1 (Walk)");
             VirtualMoveJoystick::Mode = static_cast<EMoveJoyMode>(*mode);
             return {};
         })
        .Property(
            "Direction",
            [](NativeCall&) {
                return ScriptValue(platform::js::NumberRecord{{"x", VirtualMoveJoystick::Direction.x},
                                                              {"y", VirtualMoveJoystick::Direction.y}});
            },
            [](NativeCall& call) -> ScriptValue {
                const platform::js::ScriptObject* v = call.Arg(0).AsObject();
                ScriptValue x = v ? v->Get("x") : ScriptValue(), y = v ? v->Get("y") : ScriptValue();
                if (!x.IsNumber() || !y.IsNumber())
                    return call.Fail("VirtualMoveJoystick.Direction: expected a vector {x, y}");
                VirtualMoveJoystick::Direction = {x.ToFloat(), y.ToFloat()};
                return {};
            })
        .Field("Percent", VirtualMoveJoystick::Percent)
        // The scripts hold no stick of their own: ReBind reaches the one of the loaded overlay, and
        // does nothing without one.
        .Function("ReBind", 0, [](NativeCall&) -> ScriptValue {
            if (auto* overlay = dynamic_cast<MobileBattleUI*>(BattleUI::Instance.Get()))
                if (VirtualMoveJoystick* stick = overlay->moveJoystick.Get()) stick->ReBind();
            return {};
        });
    return b;
}

ClassBinding EMoveJoyModeBinding() {
    ClassBinding b("EMoveJoyMode");
    for (const platform::reflect::EnumMember& m : EnumMembers(EMoveJoyMode{}))
        b.Constant(std::string(m.Name), static_cast<int32_t>(m.Value));
    return b;
}

}  // namespace app
