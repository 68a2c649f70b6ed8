// How fast a creature moves and whether it moved this frame.
#pragma once

namespace battle {

struct CreatureMove {
    float MoveSpeedSource = 0;  // base speed; above 0 for creatures that can move
    float MoveSpeedResult = 0;
    bool InMove = false;
    float MoveDistTemp = 0;  // distance walked since the last move trigger
};

}  // namespace battle
