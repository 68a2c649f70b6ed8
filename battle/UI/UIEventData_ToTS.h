// The record payload of a battle event for the scripts. Senders leave Type at None and fill only
// the parameters the event names.
#pragma once

#include "battle/UI/UIEventToTS.h"

namespace battle {

struct UIEventData_ToTS {
    UIEventToTS Type = UIEventToTS::None;
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
};

}  // namespace battle
