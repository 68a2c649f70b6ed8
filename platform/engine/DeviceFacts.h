// What the device tells about itself: graphics hardware, screen density, a stable identifier and
// the user's language. A window run fills these from the display layer where it can tell; headless
// runs keep the defaults below or take them from settings.
#pragma once

#include <string>
#include <string_view>

namespace platform::engine {

struct DeviceFacts {
    std::string GraphicsDeviceName = "Null Device";      // the graphics processor's name
    std::string GraphicsDeviceVersion = "Null 1.0";      // the graphics interface and its version
    bool SupportsInstancing = true;                      // instanced drawing is available
    float Dpi = 96.0f;                                   // screen pixels per inch; 0 when unknown
    std::string DeviceUniqueIdentifier;                  // empty when the device has none
    std::string SystemLanguage = "English";              // a language name, "Unknown" when not told

    // The defaults with what this machine can tell without a display: its identifier and the
    // language of the process's locale.
    static DeviceFacts OfThisMachine();
    // The language name of a POSIX locale ("de_DE.UTF-8" is "German"); "Unknown" for others, and
    // "English" for the "C" and "POSIX" locales and an empty one.
    static std::string LanguageOfLocale(std::string_view locale);
    // A stable identifier derived from the machine id text; the raw id stays private, since it
    // identifies the installation to every program that reads it.
    static std::string IdentifierOf(std::string_view machineId);
};

}  // namespace platform::engine
