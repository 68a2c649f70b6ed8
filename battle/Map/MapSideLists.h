// The current mission's candidate templates, one list per side of the map, in MapResource order.
#pragma once

#include "battle/Map/MapRandomData.h"

namespace battle {

struct MapCenterList {
    static constexpr int InlineCapacity = 4;
    MapRandomData Value;
};
struct MapUpList {
    static constexpr int InlineCapacity = 4;
    MapRandomData Value;
};
struct MapDownList {
    static constexpr int InlineCapacity = 4;
    MapRandomData Value;
};
struct MapLeftList {
    static constexpr int InlineCapacity = 4;
    MapRandomData Value;
};
struct MapRightList {
    static constexpr int InlineCapacity = 4;
    MapRandomData Value;
};

}  // namespace battle
