#pragma once

namespace battle {

// On the global entity from baking until the first-frame set-up has run.
struct GlobalInitTag {};

}  // namespace battle
