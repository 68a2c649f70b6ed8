// The two hand-overs from the first-frame set-up to monster spawning: a mission with a spawn
// timeline gets SpawnTimelineInitTag, one without gets MonsterSpawnInitTag.
#pragma once

namespace battle {

struct MonsterSpawnInitTag {};

// The timeline set-up waits until Timer passes 1 s before it builds the timeline.
struct SpawnTimelineInitTag {
    float Timer = 0;
};

}  // namespace battle
