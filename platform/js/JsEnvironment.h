// The JavaScript environment: one engine context with its global, ES modules loaded through
// module sources, host classes installed by name, and the engine's per-frame work. Only one
// environment lives at a time, on the main thread. Script errors never escape as C++ exceptions:
// they become log lines with file and line, and the call reports failure.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/js/ClassBinding.h"
#include "platform/js/ModuleSource.h"
#include "platform/js/ScriptLimits.h"
#include "platform/js/ScriptValue.h"

namespace platform::js {

namespace detail {
struct EnvironmentState;
}

struct EnvironmentOptions {
    // The garbage collector's own heap ceiling; raised above the memory budget, so that the budget,
    // which also sees what the engine allocates outside that heap, is what stops a script.
    size_t HeapMaxBytes = 512u * 1024u * 1024u;
    ScriptLimits Limits;
    // Native stack the scripts may use; deeper recursion is a catchable "too much recursion".
    size_t StackQuotaBytes = 2u * 1024u * 1024u;
};

class JsEnvironment {
public:
    // Null (with an error line) when the engine cannot start or another environment is alive.
    static std::unique_ptr<JsEnvironment> Create(std::vector<std::shared_ptr<ModuleSource>> sources,
                                                 EnvironmentOptions options = {});
    ~JsEnvironment();
    JsEnvironment(const JsEnvironment&) = delete;
    JsEnvironment& operator=(const JsEnvironment&) = delete;

    // Installs the binding as a global object named after its class; false (logged) on failure
    // or when the name is taken.
    bool Install(const ClassBinding& binding);
    // A fresh object carrying the binding's functions and properties (an instance handed to
    // scripts, such as the host itself).
    std::optional<ScriptObject> NewObject(const ClassBinding& binding);

    // Loads, links and evaluates the module at `path` (and its imports) and gives its namespace.
    // Each resolved path is compiled once; a second import gets the same module.
    std::optional<ScriptObject> ImportModule(std::string_view path);
    // Imports the module and calls its default export with `args`; nullopt (logged) when the
    // module fails, has no callable default export, or the call throws.
    std::optional<ScriptValue> RunModuleDefault(std::string_view path, std::span<const ScriptValue> args);

    // The engine's per-frame work: every pending promise job (and the jobs those queue), then a
    // log line for each promise rejected without a handler.
    void Tick();

    // The global object, for reads and writes by name.
    ScriptObject Global() const;
    // How many modules have been compiled (each resolved path counts once).
    size_t CompiledModuleCount() const;
    // A full collection; tests use it to show that what the host holds stays alive.
    void CollectGarbage();

    // Why the most recent call into the scripts (a load, a callback, a frame's jobs) was stopped;
    // None when it ran to its end or threw.
    ScriptStop LastStop() const;
    const ScriptLimits& Limits() const;
    // The measure the memory budget is checked against: the process's allocated bytes plus the
    // engine's heap.
    size_t MemoryInUse() const;

private:
    explicit JsEnvironment(std::unique_ptr<detail::EnvironmentState> state);
    std::unique_ptr<detail::EnvironmentState> State_;
};

}  // namespace platform::js
