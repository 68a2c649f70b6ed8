#pragma once

namespace battle {

// On the global entity once the first-frame set-up has built the battle's global state.
struct GlobalInitialized {};

}  // namespace battle
