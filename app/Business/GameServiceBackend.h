// The one game service of this machine that the phone classes (GPGS, AppleGameCenter) talk to:
// the local stand-in in the persistent folder ("gameservice/"), set up by the "gameService"
// service settings, and the cloud-save form of a text. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/LocalGameService.h"

namespace app {

class GameServiceBackend {
public:
    static platform::services::LocalGameService& Get();
    // Replaces the service (tests); none: made again from the settings on the next use.
    static void Use(std::unique_ptr<platform::services::LocalGameService> service);

    // A saved game's content: the serializer's string form (16-bit count, UTF-8 bytes). None,
    // logged by the serializer, when the text is too long for its count.
    static std::optional<std::vector<uint8_t>> ToSaveData(const std::string& text);
    // The text back; none with the reason when the data is not one serialized string.
    static std::optional<std::string> FromSaveData(const std::vector<uint8_t>& bytes, std::string& error);

private:
    static inline std::unique_ptr<platform::services::LocalGameService> Service_;
};

}  // namespace app
