// A creature's movement state; a base speed above 0 marks a creature that can move.
#pragma once

namespace battle {

struct CreatureMove {
    float MoveSpeedSource = 0;  // base speed
    float MoveSpeedResult = 0;
    bool InMove = false;        // the creature moves this frame
    float MoveDistTemp = 0;     // distance walked since the last move trigger
};

}  // namespace battle
