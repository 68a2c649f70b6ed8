#include "platform/physics/HitOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace platform::physics {
namespace {

template <class Hit>
std::vector<Hit> Reference(std::vector<Hit> hits, float Hit::*key) {
    std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        const float ka = a.*key + 0.0f, kb = b.*key + 0.0f;
        return ka < kb || (ka == kb && a.Entity.Index < b.Entity.Index);
    });
    return hits;
}

template <class Hit>
void ExpectSameOrder(const std::vector<Hit>& got, const std::vector<Hit>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Entity, want[i].Entity) << "at " << i;
        EXPECT_EQ(got[i].Position, want[i].Position) << "at " << i;
    }
}

struct Case {
    const char* Name;
    int Count;
    float Bound;
    float TieShare;  // share of keys drawn from a handful of values, zero among them
};

// Lists long and short, bounds small and large, keys spread or piled on a few values (a crowd
// around the probe gives many hits at distance 0), indices negative and positive.
const Case kCases[] = {
    {"few", 5, 3.0f, 0.5f},        {"spread", 40, 3.0f, 0.0f},  {"piled", 300, 10.0f, 0.9f},
    {"all equal", 200, 1.0f, 1.0f}, {"many", 5000, 25.0f, 0.1f}, {"tiny bound", 64, 1e-30f, 0.2f},
    {"huge bound", 64, 1e37f, 0.2f}, {"subnormal bound", 30, 1e-39f, 0.2f}, {"zero bound", 50, 0.0f, 1.0f},
};

TEST(HitOrder, ByKeyThenIndexWhateverTheInputOrder) {
    std::mt19937 rng(7);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        std::uniform_real_distribution<float> key(0.0f, c.Bound);
        std::uniform_real_distribution<float> share(0.0f, 1.0f);
        const float piles[] = {0.0f, -0.0f, c.Bound * 0.5f, c.Bound};
        std::vector<DistanceHit> distances;
        std::vector<CastHit> casts;
        for (int i = 0; i < c.Count; ++i) {
            const float k = share(rng) < c.TieShare ? piles[rng() % 4] : key(rng);
            // Distinct indices, negative ones among them, in no particular order.
            const BodyEntity e{int32_t(uint32_t(i) * 2654435761u), i};
            const engine::float3 p{float(i), 0, 0};
            distances.push_back({e, p, k});
            casts.push_back({e, p, {}, std::min(k / (c.Bound > 0 ? c.Bound : 1.0f), 1.0f)});
        }
        const auto wantDistances = Reference(distances, &DistanceHit::Distance);
        const auto wantCasts = Reference(casts, &CastHit::Fraction);
        SortByDistance(distances, c.Bound);
        SortByFraction(casts);
        ExpectSameOrder(distances, wantDistances);
        ExpectSameOrder(casts, wantCasts);
    }
}

}  // namespace
}  // namespace platform::physics
