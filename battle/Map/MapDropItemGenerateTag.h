// On the map entity between the first generation and the map items' drop requests.
#pragma once

namespace battle {

struct MapDropItemGenerateTag {};

}  // namespace battle
