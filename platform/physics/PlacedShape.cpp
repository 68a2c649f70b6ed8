/*
 * Sweeps a moving disc against a placed circle or box and picks the outward normal at a contact.
 * SweepDisc first asks ClosestPointTo whether the disc touches at the start, then reduces the
 * sweep to a segment test: against one enlarged disc for a circle, against boxes and corner discs
 * in the box's own frame for a box. Turning a segment leaves its fractions unchanged, so a local
 * entry fraction is also the world's. Nothing is kept between calls.
 */
#include "platform/physics/PlacedShape.h"

#include <algorithm>
#include <cmath>

namespace platform::physics {
namespace {

using engine::float2;

// A zero vector comes back as zero instead of being divided by its length.
float2 Normalized(float2 a) {
    const float len = Length(a);
    return len > 0.0f ? a / len : float2{};
}
// Into and out of the box's own frame.
float2 ToLocal(const PlacedShape& s, float2 p) {
    // The inverse of a rotation is its transpose, which holds only while AxisX has unit length.
    const float2 d = p - s.Center;
    return {s.AxisX.x * d.x + s.AxisX.y * d.y, -s.AxisX.y * d.x + s.AxisX.x * d.y};
}
// Directions only turn: Center is not added.
float2 ToWorldDir(const PlacedShape& s, float2 v) {
    return {s.AxisX.x * v.x - s.AxisX.y * v.y, s.AxisX.y * v.x + s.AxisX.x * v.y};
}

// Entry fraction in [0, 1] of the segment start + t * d into the axis-aligned box [lo, hi].
bool SegmentEntersBox(float2 start, float2 d, float2 lo, float2 hi, float& entry) {
    // Starting at 0 gives a start inside the box the entry 0.
    float tMin = 0.0f, tMax = 1.0f;
    const float s[2] = {start.x, start.y}, v[2] = {d.x, d.y}, l[2] = {lo.x, lo.y}, h[2] = {hi.x, hi.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this pair of sides would divide by zero; it only has to lie
        // between them, edges included.
        if (v[axis] == 0.0f) {
            if (s[axis] < l[axis] || s[axis] > h[axis]) return false;
            continue;
        }
        float t1 = (l[axis] - s[axis]) / v[axis];
        float t2 = (h[axis] - s[axis]) / v[axis];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    entry = tMin;
    return true;
}

// Entry fraction in [0, 1] of the segment into the disc (c, r); the start lies outside it.
bool SegmentEntersDisc(float2 start, float2 d, float2 c, float r, float& entry) {
    const float2 m = start - c;
    const float a = Dot(d, d);
    const float b = Dot(m, d);
    const float cc = Dot(m, m) - r * r;
    if (cc <= 0.0f) {
        entry = 0.0f;
        return true;
    }
    if (a == 0.0f || b >= 0.0f) return false;
    // Solves a*t*t + 2*b*t + cc = 0. From (-5,0) by (10,0) to a unit disc at the origin: a=100,
    // b=-50, cc=24, disc=100, t=(50-10)/100=0.4.
    const float disc = b * b - a * cc;
    if (disc < 0.0f) return false;
    const float t = (-b - std::sqrt(disc)) / a;
    if (t > 1.0f) return false;
    entry = std::max(t, 0.0f);
    return true;
}

}  // namespace

bool SweepDisc(const PlacedShape& shape, float2 start, float2 translation, float radius, float& fraction) {
    const ClosestPoint atStart = ClosestPointTo(shape, start);
    if (atStart.Inside || Length(start - atStart.Point) <= radius) {
        fraction = 0.0f;
        return true;
    }
    if (shape.Type == ColliderType::Sphere)
        return SegmentEntersDisc(start, translation, shape.Center, shape.Radius + radius, fraction);

    // A disc swept against a box is a segment against the box rounded by the disc's radius: two
    // widened boxes and four corner discs.
    const float2 s = ToLocal(shape, start);
    const float2 d{shape.AxisX.x * translation.x + shape.AxisX.y * translation.y,
                   -shape.AxisX.y * translation.x + shape.AxisX.x * translation.y};
    const float2 h = shape.HalfExtents;
    bool hit = false;
    // 2.0 lies above every valid fraction, so the first piece found always replaces it.
    float best = 2.0f, entry = 0.0f;
    auto consider = [&](bool found) {
        if (found && entry < best) {
            best = entry;
            hit = true;
        }
    };
    consider(SegmentEntersBox(s, d, {-(h.x + radius), -h.y}, {h.x + radius, h.y}, entry));
    consider(SegmentEntersBox(s, d, {-h.x, -(h.y + radius)}, {h.x, h.y + radius}, entry));
    // With half extents (2,1) and radius 0.5 the boxes reach (2.5,1) and (2,1.5); only the disc
    // about (2,1) rounds the corner between them.
    const float2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (const float2& corner : corners) consider(SegmentEntersDisc(s, d, corner, radius, entry));
    if (hit) fraction = best;
    return hit;
}

float2 ContactNormal(const PlacedShape& shape, float2 center, float2 direction) {
    const ClosestPoint closest = ClosestPointTo(shape, center);
    if (!closest.Inside) return Normalized(center - closest.Point);
    if (shape.Type == ColliderType::Sphere) {
        const float2 away = center - shape.Center;
        if (away.x != 0.0f || away.y != 0.0f) return Normalized(away);
        return Normalized(-direction);
    }
    const float2 local = ToLocal(shape, center);
    // The smaller gap names the nearest face: half extents (2,1) and local (1.8,0.5) give gaps 0.2
    // and 0.5, so +x. A tie takes x.
    const float gapX = shape.HalfExtents.x - std::fabs(local.x);
    const float gapY = shape.HalfExtents.y - std::fabs(local.y);
    const float2 face = gapX <= gapY ? float2{local.x >= 0.0f ? 1.0f : -1.0f, 0.0f}
                                     : float2{0.0f, local.y >= 0.0f ? 1.0f : -1.0f};
    return ToWorldDir(shape, face);
}

}  // namespace platform::physics
