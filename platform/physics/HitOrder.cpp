#include "platform/physics/HitOrder.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>

namespace platform::physics {
namespace {

// A key in [+0, inf) first, then the entity index, as one integer: the bits of a non-negative float
// order like its value. Adding +0 turns a -0 into +0, which would otherwise sort after everything.
uint64_t OrderKey(float key, BodyEntity e) {
    return (uint64_t(std::bit_cast<uint32_t>(key + 0.0f)) << 32) | uint64_t(uint32_t(e.Index) ^ 0x80000000u);
}
uint64_t OrderKey(const DistanceHit& h) { return OrderKey(h.Distance, h.Entity); }
uint64_t OrderKey(const CastHit& h) { return OrderKey(h.Fraction, h.Entity); }
float KeyOf(const DistanceHit& h) { return h.Distance; }
float KeyOf(const CastHit& h) { return h.Fraction; }

template <class Hit>
bool Before(const Hit& a, const Hit& b) {
    return OrderKey(a) < OrderKey(b);
}

// Short runs: an insertion sort beats std::sort's set-up.
constexpr size_t kShortRun = 16;

template <class It>
void SortRun(It first, It last) {
    if (last - first > std::ptrdiff_t(kShortRun)) {
        std::sort(first, last, Before<typename It::value_type>);
        return;
    }
    for (It i = first + 1; i < last; ++i) {
        const auto hit = *i;
        const uint64_t key = OrderKey(hit);
        It j = i;
        for (; j > first && key < OrderKey(*(j - 1)); --j) *j = *(j - 1);
        *j = hit;
    }
}

// A comparison sort of a few dozen hits in tree order mispredicts on about every other compare. So
// the hits are first dealt into buckets by their key, a pass free of such branches, and only hits
// sharing a bucket are compared. The bucket comes from the bits of key + bound, which lies in
// [bound, 2 * bound]: one binary exponent step, 2^23 mantissa steps, and the bits grow with the key.
// A bucket is thus never before that of a smaller key, whatever the rounding, and the order is
// exactly the one the keys give. The tail of the list serves as the scratch space.
template <class Hit>
void SortHits(std::vector<Hit>& hits, float bound) {
    const size_t n = hits.size();
    if (n <= kShortRun || !(bound >= FLT_MIN && bound <= FLT_MAX * 0.5f)) {
        SortRun(hits.begin(), hits.end());
        return;
    }
    constexpr uint32_t kMaxBucketBits = 10;
    const uint32_t bucketBits = std::min<uint32_t>(uint32_t(std::bit_width(n)) + 1, kMaxBucketBits);
    const uint32_t buckets = 1u << bucketBits;  // about two per hit
    const uint32_t shift = 23 - bucketBits;
    const uint32_t base = std::bit_cast<uint32_t>(bound);
    auto bucketOf = [&](const Hit& h) {
        // Only a key above the bound could reach past the last bucket; it goes into it.
        return std::min((std::bit_cast<uint32_t>(KeyOf(h) + bound) - base) >> shift, buckets);
    };

    // Counted one place up and summed: the start of each bucket, advanced to its end by the dealing.
    uint32_t edge[(1u << kMaxBucketBits) + 2];
    std::fill_n(edge, buckets + 2, 0u);
    uint32_t largest = 0;
    for (size_t i = 0; i < n; ++i) largest = std::max(largest, ++edge[bucketOf(hits[i]) + 1]);
    for (uint32_t b = 1; b <= buckets; ++b) edge[b] += edge[b - 1];

    hits.resize(2 * n);
    const auto front = hits.begin();
    const auto dealt = front + std::ptrdiff_t(n);
    for (size_t i = 0; i < n; ++i) {
        const Hit& h = hits[i];
        dealt[edge[bucketOf(h)]++] = h;
    }
    if (largest <= kShortRun) {
        // Out of order only within a bucket: one insertion pass on the way back to the front
        // moves each hit a few places at most.
        uint64_t last = 0;
        for (size_t i = 0; i < n; ++i) {
            const Hit h = dealt[std::ptrdiff_t(i)];
            const uint64_t key = OrderKey(h);
            auto j = front + std::ptrdiff_t(i);
            if (i > 0 && key < last) {
                for (; j > front && key < OrderKey(*(j - 1)); --j) *j = *(j - 1);
            } else {
                last = key;
            }
            *j = h;
        }
    } else {
        uint32_t begin = 0;
        for (uint32_t b = 0; b <= buckets; ++b) {
            if (edge[b] - begin > 1) SortRun(dealt + begin, dealt + edge[b]);
            begin = edge[b];
        }
        std::copy(dealt, hits.end(), front);
    }
    hits.resize(n);
}

}  // namespace

void SortByDistance(std::vector<DistanceHit>& hits, float radius) { SortHits(hits, radius); }

void SortByFraction(std::vector<CastHit>& hits) { SortHits(hits, 1.0f); }

}  // namespace platform::physics
