// The record a developer tool sends to start a test fight: a brace-wrapped list of ten values
// whose second value is itself a brace-wrapped list of skill ids. Key names between the numbers
// are ignored, so both "{1,{607},200,...}" and a JSON-ish object with digit-free keys read alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct TestGunSkillData {
    int32_t GunId = 0;
    std::vector<int32_t> SkillIdList;
    int32_t Quantity = 0;
    float Speed = 0;
    float HpFactor = 0;
    float MonsterStopDist = 0;
    int32_t MonsterBuffId = 0;  // read but not used by the test fight
    int32_t MonsterSkillId = 0;
    int32_t characterId = 0;
    int32_t servantId = 0;

    // Never throws. A number that does not read as one (two points, a lone ".") makes the whole
    // text unreadable: the caller reports it and drops the line.
    static std::optional<TestGunSkillData> Deserialize(std::string_view dataString, std::string* error = nullptr);
};

}  // namespace app
