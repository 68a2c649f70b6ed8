// The running state of a skill entity. A creature's SkillEntities entry whose entity lacks it is
// dead.
#pragma once

#include <cstdint>

#include "battle/Global/AtkValue.h"
#include "battle/Skill/SkillPrevTarget.h"
#include "battle/Skill/SkillStartInfo.h"

namespace battle {

struct SkillProperties {
    int32_t Id = 0;
    float CreateTime = 0;
    float DelayTimer = 0;
    bool IsOver = false;
    int32_t CurrLayer = 0;
    int32_t AddedLayer = 0;
    int32_t TriggeredCount = 0;
    int32_t RecursionCount = 0;
    int32_t MaxRecursion = 0;
    int32_t RootSkillId = 0;
    float CdTimer = 0;
    bool InSubCdStatus = false;
    float SubCdTimer = 0;
    bool IsPrevCasting = false;
    float PreCastTimer = 0;  // seconds of pre-cast left
    float CountFlag = 0;
    battle::AtkValue AtkValue;
    SkillStartInfo StartInfo;
    SkillPrevTarget PrevTarget;
    int32_t SavedBulletId = 0;

    template <class F>
    void VisitEntities(F&& f) {
        StartInfo.VisitEntities(f);
        PrevTarget.VisitEntities(f);
    }
};

}  // namespace battle
