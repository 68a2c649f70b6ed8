// What picking up a drop item does (a "DropItem" column).
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EDropItemAction, (None, 0), (GoldBox, 1), (SkillBox, 2), (AddHp, 3), (AddGold, 4),
    (AddExp, 5), (Magnet, 6), (CastSkill, 7), (AddSkillUI, 8), (AddItem, 9))

}  // namespace app
