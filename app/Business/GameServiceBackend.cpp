/*
 * Owns the one game service, made on first use, and converts texts to and from the bytes of a
 * saved game. Both phone classes reach the same instance through Get, without a lock.
 */
#include "app/Business/GameServiceBackend.h"

#include "app/Business/ServiceSettings.h"
#include "app/Common/Base/BufferReader.h"
#include "app/Common/Base/BufferWriter.h"

namespace app {

// The settings are read only when the service is made. References from here dangle once Use
// replaces it.
platform::services::LocalGameService& GameServiceBackend::Get() {
    if (!Service_)
        Service_ = std::make_unique<platform::services::LocalGameService>(ServiceSettings::PathOf("gameservice"),
                                                                          ServiceSettings::Section("gameService"));
    return *Service_;
}

void GameServiceBackend::Use(std::unique_ptr<platform::services::LocalGameService> service) {
    Service_ = std::move(service);
}

std::optional<std::vector<uint8_t>> GameServiceBackend::ToSaveData(const std::string& text) {
    BufferWriter writer;
    // The count precedes the text, so "ab" takes 2 + 2 = 4 bytes.
    if (!writer.WriteObject(text) || writer.available() == 0) return std::nullopt;
    std::span<const uint8_t> bytes = writer.WrittenBytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::optional<std::string> GameServiceBackend::FromSaveData(const std::vector<uint8_t>& bytes, std::string& error) {
    BufferReader reader(bytes);
    XResult<std::string> text = reader.Read<std::string>();
    if (!text) {
        error = text.Error();
        return std::nullopt;
    }
    // A short read can still succeed: with a count of 10 and 4 bytes left, ReadBytes delivers 4
    // and clears the complete flag.
    if (!reader.complete()) {
        error = "the saved game is shorter than its text's count";
        return std::nullopt;
    }
    return std::move(text).Value();
}

}  // namespace app
