// How deep bullets may go on making bullets. Rows name the bullets their bullets make (the split
// bullet, the bullets their behaviour rules shoot or explode into); a row that names itself, or
// rows that name one another, would multiply without end. Each row's budget is the number of rows
// on the longest road from it through those names, the rows of a cycle counted once each, so a
// chain of different rows runs to its end while a cycle stops after one lap.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/Cache/BulletBehaviourConfig.h"
#include "battle/Cache/BulletConfig.h"

namespace battle {

struct BulletDepthBudget {
    // Fills every row's `DepthBudget`. Returns the ids of the rows that lie on a cycle, one list
    // per cycle, each in row order, the lists in the order of their first row.
    static std::vector<std::vector<int32_t>> Assign(std::vector<BulletConfig>& bullets,
                                                    const std::vector<BulletBehaviourConfig>& behaviours);
};

}  // namespace battle
