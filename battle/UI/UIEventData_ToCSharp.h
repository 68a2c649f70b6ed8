// One command from the scripts into the running battle, queued on UIDataTransfer.UIEvents.
#pragma once

#include <cstdint>

#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(UIEventToCSharp, (None, 0), (AddSkill, 1), (RemoveSkill, 2), (ClearAllSkill, 3), (Revive, 4),
                    (UpgradeLevel, 5), (AddDropItem, 6), (Pause, 7), (UnPause, 8), (ClearPlayerDps, 9),
                    (CloseSkillPanel, 10), (ResumeFightHp, 11), (CollectionSaveData, 12), (RequestSkillList, 13),
                    (AddHp, 14), (GemEffect, 15))

struct UIEventData_ToCSharp {
    UIEventToCSharp Command = UIEventToCSharp::None;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    int32_t Param3 = 0;
    int32_t Param4 = 0;
};

}  // namespace battle
