// A game pad made by SDL's virtual joystick driver, which reports rumble to a callback of ours
// (the plain virtual joystick reports rumble as unsupported). SDL's joystick subsystem must be
// up before one is made.
#pragma once

#include <SDL.h>

#include <cmath>

namespace testing_support {

struct VirtualPad {
    struct Motors {
        Uint16 Low = 0, High = 0;
        int Calls = 0;
    };
    explicit VirtualPad(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        desc.userdata = &Rumble;
        desc.Rumble = [](void* userdata, Uint16 low, Uint16 high) {
            auto* m = static_cast<Motors*>(userdata);
            m->Low = low;
            m->High = high;
            ++m->Calls;
            return 0;
        };
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        Joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        Id = Joystick != nullptr ? SDL_JoystickInstanceID(Joystick) : -1;
    }
    ~VirtualPad() { Detach(); }
    void Detach() {
        if (Joystick == nullptr) return;
        const int index = DeviceIndex();
        SDL_JoystickClose(Joystick);
        Joystick = nullptr;
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
    int DeviceIndex() const {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == Id) return i;
        return -1;
    }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(Joystick, b, down ? 1 : 0); }
    // -1 to 1; y down is positive, as SDL has it.
    void Axis(SDL_GameControllerAxis a, float v) {
        SDL_JoystickSetVirtualAxis(Joystick, a, static_cast<Sint16>(std::lround(v * 32767.0f)));
    }

    SDL_Joystick* Joystick = nullptr;
    SDL_JoystickID Id = -1;
    Motors Rumble;
};

}  // namespace testing_support
