// On the map entity until the first blocks of chunks have been made.
#pragma once

namespace battle {

struct MapFirstGenerateTag {};

}  // namespace battle
