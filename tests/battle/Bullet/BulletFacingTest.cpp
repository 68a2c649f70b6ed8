#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Bullet/BulletFacing.h"

using battle::BulletFacing;
using platform::engine::float3;
using platform::engine::quaternion;

namespace {

quaternion Worked(float3 direction) {
    return app::MathHelper::RotateQuaternion(quaternion::identity(), -app::MathHelper::Forward2Angle(direction));
}

// Bit for bit, zeros' signs included.
void ExpectSameBits(quaternion a, quaternion b) {
    EXPECT_EQ(std::bit_cast<uint32_t>(a.x), std::bit_cast<uint32_t>(b.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.y), std::bit_cast<uint32_t>(b.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.z), std::bit_cast<uint32_t>(b.z));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.w), std::bit_cast<uint32_t>(b.w));
}

std::vector<float3> Directions() {
    std::vector<float3> all = {{1, 0, 0},        {0, 1, 0},         {-1, 0, 0},       {0, -1, 0},
                               {-0.0f, 1, 0},    {-0.0f, -1, 0},    {1, -0.0f, 0},    {-1, -0.0f, 0},
                               {0, 0, 1},        {-0.0f, -0.0f, 1}, {0.6f, 0.8f, 0},  {-0.6f, 0.8f, 0},
                               {0.6f, -0.8f, 0}, {-0.6f, -0.8f, 0}, {1e-30f, -1, 0},  {-1e-30f, -1, 0},
                               {3e-8f, 1, 0.5f}};
    // A fan's worth of the unit vectors a straight flight normalises to.
    for (int i = 0; i < 720; ++i) all.push_back(app::MathHelper::Angle2Forward(0.5f * static_cast<float>(i) + 0.013f));
    return all;
}

TEST(BulletFacingTest, EveryAnswerIsTheWorkedOutRotationWhetherKeptFreshOrAfterATurn) {
    const std::vector<float3> all = Directions();
    BulletFacing carried;  // one memo walked through every direction, as a bullet that keeps turning
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const float3 d = all[i];
        const quaternion expect = Worked(d);
        BulletFacing fresh;  // a zeroed row's
        ExpectSameBits(fresh.Of(d), expect);
        ExpectSameBits(fresh.Of(d), expect);  // kept
        ExpectSameBits(carried.Of(d), expect);
        ExpectSameBits(carried.Of(d), expect);
        const float3 next = all[(i + 1) % all.size()];
        ExpectSameBits(fresh.Of(next), Worked(next));  // turned away
        ExpectSameBits(fresh.Of(d), expect);           // and back
    }
}

TEST(BulletFacingTest, ADirectionDifferingOnlyInTheLowestBitOrInZ) {
    const float3 d{0.6f, 0.8f, 0};
    BulletFacing memo;
    const quaternion first = memo.Of(d);
    const float3 nudgedX{std::nextafter(d.x, 1.0f), d.y, d.z};
    const float3 nudgedY{d.x, std::nextafter(d.y, 0.0f), d.z};
    ExpectSameBits(memo.Of(nudgedX), Worked(nudgedX));
    ExpectSameBits(memo.Of(nudgedY), Worked(nudgedY));
    ExpectSameBits(memo.Of(d), first);
    // z is not read by the facing: the kept rotation serves the same x and y.
    const float3 raised{d.x, d.y, 0.25f};
    ExpectSameBits(memo.Of(raised), Worked(raised));
}

}  // namespace
