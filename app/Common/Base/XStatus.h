// The outcome of a serializer or storage operation: success, or the failure's text. Failures travel
// as values so that no exception leaves a module; the texts are the ones callers log verbatim.
#pragma once

#include <string>
#include <utility>

namespace app {

class [[nodiscard]] XStatus {
public:
    XStatus() = default;
    static XStatus Success() { return {}; }
    static XStatus Failure(std::string text) {
        XStatus s;
        s.Failed_ = true;
        s.Error_ = std::move(text);
        return s;
    }

    bool Ok() const { return !Failed_; }
    explicit operator bool() const { return !Failed_; }
    // Empty on success.
    const std::string& Error() const { return Error_; }

private:
    bool Failed_ = false;
    std::string Error_;
};

// A value, or the failure's text. The value is default-constructed on failure.
template <typename T>
class [[nodiscard]] XResult {
public:
    XResult(T value) : Value_(std::move(value)) {}  // NOLINT: implicit on purpose, like a return value
    XResult(XStatus failure) : Status_(std::move(failure)) {}

    bool Ok() const { return Status_.Ok(); }
    explicit operator bool() const { return Status_.Ok(); }
    const std::string& Error() const { return Status_.Error(); }
    XStatus Status() const { return Status_; }

    T& Value() & { return Value_; }
    const T& Value() const& { return Value_; }
    T&& Value() && { return std::move(Value_); }

private:
    T Value_{};
    XStatus Status_;
};

}  // namespace app
