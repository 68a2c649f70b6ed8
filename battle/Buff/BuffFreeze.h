// True while the buff is an active freezing kind; the buff system freezes its owner by the count.
#pragma once

namespace battle {

struct BuffFreeze {
    bool Enable = false;
};

}  // namespace battle
