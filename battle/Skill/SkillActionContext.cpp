/*
 * Answers what an end action asks about its entry: parameters by number, the clock, durations and
 * ranges scaled by the master's buffs, nearby enemies and a random pick. The methods are const,
 * yet PickPositive advances the random state, because the context holds it by reference.
 */
#include "battle/Skill/SkillActionContext.h"

#include "app/Game/BuffType.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

// Any index outside 1 to 7, 0 included, reads Param8.
double SkillActionContext::Param(int32_t i) const {
    switch (i) {
        case 1: return A.Param1;
        case 2: return A.Param2;
        case 3: return A.Param3;
        case 4: return A.Param4;
        case 5: return A.Param5;
        case 6: return A.Param6;
        case 7: return A.Param7;
        default: return A.Param8;
    }
}

float SkillActionContext::Time() const {
    const GlobalData* g = X.Clock.TryGet(Global);
    return g ? g->Time : 0.0f;
}

float SkillActionContext::ContTimeFactor() const {
    return BuffHelper::GetBuffAddFactor(Master, app::BuffType::SkillActionContTime, Row.ClassId, Row.Id, 0, false,
                                        L.Rules);
}

float SkillActionContext::BuffedDuration(float t) const {
    return BuffHelper::CalcFactor(BuffHelper::CalcContTime(t, Master, L.Rules), ContTimeFactor());
}

float SkillActionContext::RangeFactor() const {
    float total = 0;
    BuffHelper::CalcAtkRange(1, Master, L.Rules, total);
    return 1 + total;
}

const std::vector<platform::ecs::Entity>& SkillActionContext::EnemiesAround(float3 at, float radius) const {
    // Shared by all contexts on the thread, so a caller that needs two lists must copy the first
    // before asking for the second.
    thread_local std::vector<Entity> found;
    found.clear();
    // A sphere of no size (or of a NaN size) touches nothing; the query is not asked.
    if (Physics && radius > 0)
        PhysicsHelper::OverlapEnemies(Master, *Physics, at, radius, L.CreatureTags, L.Deads, P.AtkValue.Team,
                                      app::EHitRule::Enemy, found);
    return found;
}

int32_t SkillActionContext::PickPositive(int32_t a, int32_t b, int32_t c, int32_t d) const {
    int32_t ids[4];
    uint32_t n = 0;
    for (const int32_t id : {a, b, c, d})
        if (id > 0) ids[n++] = id;
    // Drawn before the empty check, so the random sequence moves on equally in both cases. The ids
    // 0, 7, -1, 9 leave 7 and 9 to pick from.
    const uint32_t drawn = Random.Step();
    return n == 0 ? 0 : ids[app::RandomSeed::ToIndex(drawn, n)];
}

}  // namespace battle
