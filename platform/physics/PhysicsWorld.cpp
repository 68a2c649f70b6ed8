#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>

#include <box2d/box2d.h>
#include <fmt/format.h>

#include "platform/engine/EngineLog.h"
#include "platform/physics/BodyGrid.h"
#include "platform/physics/HitOrder.h"
#include "platform/physics/PlacedShape.h"

namespace platform::physics {
namespace {

using engine::float2;
using engine::float3;

static_assert(sizeof(uintptr_t) >= 8, "a body's user data holds the whole entity");

uintptr_t PackEntity(BodyEntity e) {
    return uintptr_t(uint32_t(e.Index)) | (uintptr_t(uint32_t(e.Version)) << 32);
}
BodyEntity EntityOf(b2Body* body) {
    const uintptr_t bits = body->GetUserData().pointer;
    return {int32_t(uint32_t(bits & 0xFFFFFFFFu)), int32_t(uint32_t(bits >> 32))};
}
const Collider& ColliderOf(b2Fixture* fixture) {
    return *reinterpret_cast<const Collider*>(fixture->GetUserData().pointer);
}
b2BodyType ToBox2D(MotionType m) {
    switch (m) {
        case MotionType::Dynamic: return b2_dynamicBody;
        case MotionType::Kinematic: return b2_kinematicBody;
        case MotionType::Static: return b2_staticBody;
    }
    return b2_staticBody;
}

// The rotation about z of a quaternion (its yaw); 0 for the identity and the all-zero quaternion.
float AngleAboutZ(engine::quaternion q) {
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
}

bool Finite2(float x, float y) { return std::isfinite(x) && std::isfinite(y); }
bool Finite3(float3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Name(BodyEntity e) { return fmt::format("Entity({}:{})", e.Index, e.Version); }

// Box2D's filter bits are 16 wide; ours are 32, so every pair goes through this test.
class ColliderContactFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return CanCollide(ColliderOf(a).Filter(), ColliderOf(b).Filter());
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    static constexpr uint32_t kUnlisted = ~uint32_t{0};

    // Each body's record, in ascending entity index: what the structural changes (bodies made,
    // destroyed, rebuilt) walk. What a step compares and writes is kept by place instead (Held),
    // in the order of the listing, so that the steady frame walks it beside the states.
    struct Record {
        BodyEntity Entity;
        b2Body* Body = nullptr;  // null while the entity's state cannot be placed in the world
        ColliderRef Shape;
        uint32_t Slot = 0;       // its state's place in this step's listing; kUnlisted: gone
        uint32_t PrevSlot = 0;   // its place in the step before
    };

    // Where each entity index is listed in this step's states, by index (see MatchDense).
    struct Listing {
        uint32_t Step = 0;     // the step that listed it; older entries are stale
        uint32_t Slot = 0;     // the first state of this index
        uint32_t Claimed = 0;  // the step in which a record took it
    };

    b2World World{b2Vec2(0.0f, 0.0f)};
    ColliderContactFilter Filter;
    std::vector<Record> Records;  // ascending entity index
    std::vector<Record> Next;
    // By place of the latest listing: what Box2D holds for each body (a state is compared with
    // this instead of reading the body, which the rest of the frame has long pushed out of the
    // cache; it equals the body's own values at every push, re-read after every call that may
    // change them, so the same setters are called as comparing with the body would call), and
    // the body itself.
    std::vector<Held> Places;
    std::vector<Held> PrevPlaces;
    // Beside each place, what the steady frame's comparison does not read: the body, its angle
    // and the rotation last handed in with its angle about z (so that an unchanged rotation costs
    // no arc tangent).
    struct Pose {
        b2Body* Body = nullptr;
        float Angle = 0.0f;
        float RotationAngle = 0.0f;
        std::array<uint32_t, 4> RotationBits{};
    };
    std::vector<Pose> Poses;
    std::vector<Pose> PrevPoses;
    Pose& PoseOf(const Held& h) { return Poses[size_t(&h - Places.data())]; }
    // Whether the place's rotation is the one the steady frame compares by itself.
    void Settle(Held& h) {
        const Pose& p = PoseOf(h);
        h.Upright = p.RotationBits == Held::kUpright && p.RotationAngle == p.Angle;
    }
    // Held::Holds with any rotation: the one last handed in, turned into the body's angle.
    bool HoldsExactly(const Held& h, const BodyState& s) {
        const Pose& p = PoseOf(h);
        if (std::bit_cast<std::array<uint32_t, 4>>(s.Rotation) != p.RotationBits || p.RotationAngle != p.Angle) return false;
        BodyState upright = s;
        upright.Rotation = engine::quaternion{};
        return h.Holds(upright);
    }
    std::vector<Listing> Listed;
    uint32_t Stamp = 0;
    bool ListedByIndex = false;  // Listed holds the latest listing's places (MatchDense made it)
    std::vector<uint32_t> Taken;     // Relist: the step in which each earlier place was taken
    std::vector<uint32_t> NewPlace;  // Relist: where each earlier place went
    uint32_t RelistStamp = 0;
    std::vector<uint32_t> WholeAt;     // Relist: by new place, its whole state, or kUnlisted
    std::vector<uint32_t> FreshOrder;  // Relist: the whole states of new bodies, by entity index
    std::vector<uint32_t> Reshaped;    // Relist without new bodies: the records given whole
    std::vector<uint32_t> RelistPlaces;   // StepRelisted: every changed place, the new bodies' too
    std::vector<BodyState> RelistStates;  // and its state
    std::vector<uint32_t> Order;    // this step's states by entity index, when listed by sorting
    std::vector<uint32_t> Fresh;    // states of entities without a record, by entity index
    std::vector<uint32_t> Changed;  // places whose body this step's states change, by entity index
    std::vector<uint32_t> StatesOf;  // StepChanged: the state of each of Changed
    BodyGrid Grid;                  // what the overlaps search: the bodies as the latest step left them
    Box2DTime Own;
    AdapterTime Adapter;  // of the steps through StepChanged
    double LastDealMs = 0.0;

    Impl() {
        World.SetContactFilter(&Filter);
        World.SetAllowSleeping(false);
        // Time of impact rescans the whole contact list per event in Box2D 2.4.1; a crowd pressed
        // against the hero makes that the dominant cost. Nothing relies on it: fast things cast.
        World.SetContinuousPhysics(false);
    }

    bool MatchAsBefore(std::span<const BodyState> states);
    bool Relist(std::span<const uint32_t> from, std::span<const uint32_t> wholePlaces, std::span<const BodyState> whole);
    void Restructure(std::span<const BodyState> states);
    bool MatchDense(std::span<const BodyState> states);
    void MatchSorted(std::span<const BodyState> states);
    void DestroyGone();
    void CreateAndRebuild(std::span<const BodyState> states);
    void Rebuild(Record& rec, const BodyState& s);
    void Reshape(Record& rec, Held& h, const BodyState& s);
    void FindChanged(std::span<const BodyState> states);
    void PushChanged(std::span<const BodyState> states, std::span<const uint32_t> statesOf);
    void Push(Held& h, const BodyState& s);
    void StepBox2D();
    void Collect(std::span<BodyState> states, std::span<const Result> results);
    float AngleOf(Held& h, engine::quaternion rotation);
    void Create(Record& rec, Held& h, const BodyState& s);
    Record& CreateNext(uint32_t slot, const BodyState& s);
    // Next becomes the records, and the records' old vector the next Next. Both keep the larger
    // room: a relisting that only reshapes keeps the records where they are, so the two would
    // otherwise reach a new count of bodies at different times, one of them in a steady frame.
    void TakeNext() {
        std::swap(Records, Next);
        Next.clear();
        if (Next.capacity() < Records.capacity()) Next.reserve(Records.capacity());
    }
    void Attach(Record& rec, Held& h, const Collider& shape);
    void SetMass(Held& h, b2Body* body, const BodyState& s);
    void ReadMirror(Held& h, const b2Body& b);
    void ReportState(Held& h, const char* what);
};

// The steady frame: the same bodies at the same places as the step before (no entity with a body
// made, destroyed or moved to another table), each placed, with the same collider. True when every
// state is accounted for that way (the places' entities are distinct, so no state is taken twice
// and none is left for a new body); on the way it finds the bodies the states change, which is
// all that is left to do then.
bool PhysicsWorld::Impl::MatchAsBefore(std::span<const BodyState> states) {
    Changed.clear();
    if (states.size() != Places.size() || Records.size() != Places.size()) return false;
    for (uint32_t i = 0; i < states.size(); ++i) {
        switch (Places[i].Compare(states[i])) {
            case Held::Fit::Same: break;
            case Held::Fit::Changed: Changed.push_back(i); break;
            case Held::Fit::Other: return false;
        }
    }
    return true;
}

// A listing of bodies already placed, each at most once, and new bodies (see StepRelisted): the
// gone bodies are destroyed in ascending entity index, as DestroyGone destroys them, every kept
// body's record and place move to its new place, and then, in ascending entity index, the new
// bodies are made and the kept ones given whole get their new collider, as CreateAndRebuild does
// it. Nothing else of Restructure would call Box2D for such a listing (no body left unplaced), and
// FindChanged's bodies are among the caller's changed ones and those given whole, which then go
// into RelistPlaces and RelistStates. False, with nothing done, for any other listing.
bool PhysicsWorld::Impl::Relist(std::span<const uint32_t> from, std::span<const uint32_t> wholePlaces,
                                std::span<const BodyState> whole) {
    const size_t before = Places.size();
    if (from.size() > before + whole.size() || Records.size() != before || wholePlaces.size() != whole.size()) return false;
    if (!whole.empty() && !ListedByIndex) return false;
    if (Taken.size() < before) {
        Taken.resize(before, 0);
        NewPlace.resize(before, 0);
    }
    if (++RelistStamp == 0) {  // wrapped: every entry could look taken
        std::fill(Taken.begin(), Taken.end(), 0u);
        RelistStamp = 1;
    }
    size_t fresh = 0;
    for (uint32_t i = 0; i < from.size(); ++i) {
        const uint32_t q = from[i];
        if (q == kUnlisted) {
            ++fresh;
            continue;
        }
        if (q >= before || Taken[q] == RelistStamp || !Places[q].Placed || !Places[q].Shape) return false;
        Taken[q] = RelistStamp;
        NewPlace[q] = i;
    }
    // Every new body given whole, once; a kept one given whole is the same entity. New bodies have
    // indices the table by index can hold, none shared with a kept body or another new one (an
    // older version of the index, gone, is destroyed first as in Restructure).
    if (!whole.empty()) {
        WholeAt.assign(from.size(), kUnlisted);
        // Room for every place at the first wave too large for it: a wave that swaps more colliders
        // than any before it would otherwise grow it in a steady frame; no later wave reaches the
        // count of bodies listed then.
        if (Reshaped.capacity() < whole.size()) Reshaped.reserve(from.size());
    }
    const size_t limit = std::max<size_t>(size_t{1} << 20, 8 * (from.size() + Records.size()));
    FreshOrder.clear();
    for (uint32_t k = 0; k < whole.size(); ++k) {
        const uint32_t place = wholePlaces[k];
        const BodyState& s = whole[k];
        if (place >= from.size() || WholeAt[place] != kUnlisted || !s.Shape) return false;
        WholeAt[place] = k;
        if (from[place] != kUnlisted) {
            if (Places[from[place]].Entity != s.Entity) return false;
            continue;
        }
        if (s.Entity.Index < 0 || size_t(s.Entity.Index) >= limit) return false;
        const size_t index = size_t(s.Entity.Index);
        if (index < Listed.size()) {
            const Listing& l = Listed[index];
            if (l.Step == Stamp && l.Slot < before && Places[l.Slot].Entity.Index == s.Entity.Index &&
                Taken[l.Slot] == RelistStamp)
                return false;
        }
        FreshOrder.push_back(k);
    }
    if (FreshOrder.size() != fresh) return false;
    const auto byIndex = [&](uint32_t a, uint32_t b) { return whole[a].Entity.Index < whole[b].Entity.Index; };
    if (!std::is_sorted(FreshOrder.begin(), FreshOrder.end(), byIndex))
        std::sort(FreshOrder.begin(), FreshOrder.end(), byIndex);
    for (size_t k = 1; k < FreshOrder.size(); ++k)
        if (whole[FreshOrder[k - 1]].Entity.Index == whole[FreshOrder[k]].Entity.Index) return false;

    // One record per place (as many as places, each at its own): gone ones leave, in order.
    size_t kept = 0;
    for (size_t r = 0; r < Records.size(); ++r) {
        Record& rec = Records[r];
        if (Taken[rec.Slot] != RelistStamp) {
            if (rec.Body) World.DestroyBody(rec.Body);
            rec.Body = nullptr;
            continue;
        }
        rec.PrevSlot = rec.Slot;
        rec.Slot = NewPlace[rec.Slot];
        if (kept != r) Records[kept] = std::move(rec);
        ++kept;
    }
    Records.erase(Records.begin() + std::ptrdiff_t(kept), Records.end());
    // Rows only move up to fill a table's hole, and later tables' rows up behind a gone body, so
    // each place is usually filled from itself or one after it and can be moved in place.
    bool upward = fresh == 0;
    for (uint32_t i = 0; i < from.size() && upward; ++i) upward = from[i] >= i;
    if (!upward) {
        std::swap(Places, PrevPlaces);
        std::swap(Poses, PrevPoses);
        Places.resize(from.size());
        Poses.resize(from.size());
        for (uint32_t i = 0; i < from.size(); ++i) {
            if (from[i] == kUnlisted) {
                Places[i] = Held{};
                Poses[i] = Pose{};
                continue;
            }
            Places[i] = PrevPlaces[from[i]];
            Poses[i] = PrevPoses[from[i]];
        }
    }
    for (uint32_t i = 0; i < from.size(); ++i) {
        if (from[i] == i || from[i] == kUnlisted) continue;
        if (upward) {
            Places[i] = Places[from[i]];
            Poses[i] = Poses[from[i]];
        }
        if (ListedByIndex) Listed[size_t(Places[i].Entity.Index)].Slot = i;
    }
    Places.resize(from.size());
    Poses.resize(from.size());

    RelistPlaces.clear();
    RelistStates.clear();
    if (whole.empty()) return true;
    // A body given whole that Box2D does not hold as given is handed over with the changed ones.
    const auto settle = [&](const Record& rec, const BodyState& s) {
        Held& h = Places[rec.Slot];
        if (!rec.Body) return;
        if (HoldsExactly(h, s)) {
            h.Reported = false;
        } else {
            RelistPlaces.push_back(rec.Slot);
            RelistStates.push_back(s);
        }
    };
    if (FreshOrder.empty()) {
        // Only colliders swapped, no body made: the records stay where they are, and the few
        // given whole, found by index, are reshaped in ascending entity index as below.
        Reshaped.clear();
        bool found = true;
        for (uint32_t k = 0; k < whole.size() && found; ++k) {
            const auto it = std::lower_bound(Records.begin(), Records.end(), whole[k].Entity.Index,
                                             [](const Record& rec, int32_t index) { return rec.Entity.Index < index; });
            found = it != Records.end() && it->Entity == whole[k].Entity && it->Slot == wholePlaces[k];
            Reshaped.push_back(uint32_t(it - Records.begin()));
        }
        if (found) {
            std::sort(Reshaped.begin(), Reshaped.end());
            for (const uint32_t i : Reshaped) {
                Record& rec = Records[i];
                const BodyState& s = whole[WholeAt[rec.Slot]];
                Reshape(rec, Places[rec.Slot], s);
                settle(rec, s);
            }
            return true;
        }
    }
    const auto keep = [&](Record& rec) {
        Next.push_back(std::move(rec));
        Record& moved = Next.back();
        const uint32_t k = WholeAt[moved.Slot];
        if (k == kUnlisted) return;
        Reshape(moved, Places[moved.Slot], whole[k]);
        settle(moved, whole[k]);
    };
    Next.clear();
    size_t r = 0;
    for (const uint32_t k : FreshOrder) {
        const BodyState& s = whole[k];
        const uint32_t slot = wholePlaces[k];
        for (; r < Records.size() && Records[r].Entity.Index < s.Entity.Index; ++r) keep(Records[r]);
        Record& rec = CreateNext(slot, s);
        const size_t index = size_t(s.Entity.Index);
        if (index >= Listed.size()) Listed.resize(std::max(index + 1, Listed.size() * 2));
        Listed[index] = {Stamp, slot, Stamp};
        settle(rec, s);
    }
    for (; r < Records.size(); ++r) keep(Records[r]);
    TakeNext();
    return true;
}

// Any other listing: the records learn their new places, gone bodies go, new ones are made, and
// what each place holds moves with its body.
void PhysicsWorld::Impl::Restructure(std::span<const BodyState> states) {
    for (Record& rec : Records) rec.PrevSlot = rec.Slot;
    std::swap(Places, PrevPlaces);
    std::swap(Poses, PrevPoses);
    Places.assign(states.size(), Held{});
    Poses.assign(states.size(), Pose{});
    Fresh.clear();
    ListedByIndex = MatchDense(states);
    if (!ListedByIndex) MatchSorted(states);
    DestroyGone();
    CreateAndRebuild(states);
    FindChanged(states);
}

// The usual case: entity indices are small and dense (they are slots of the entity table), so a
// table by index finds each state without sorting the states, whatever order they come in. Each
// record learns its state's slot (kUnlisted when its entity is not listed, or listed with another
// version), and Fresh the listed entities that have no record, by entity index. Of states sharing
// an index only the first counts.
bool PhysicsWorld::Impl::MatchDense(std::span<const BodyState> states) {
    // Entity tables hold far more than bodies (bullets, effects), so the bound is generous.
    const size_t limit = std::max<size_t>(size_t{1} << 20, 8 * (states.size() + Records.size()));
    if (++Stamp == 0) {  // wrapped: every entry could look current
        std::fill(Listed.begin(), Listed.end(), Listing{});
        Stamp = 1;
    }
    for (uint32_t i = 0; i < states.size(); ++i) {
        if (!states[i].Shape) continue;
        const int32_t index = states[i].Entity.Index;
        if (index < 0 || size_t(index) >= limit) return false;
        if (size_t(index) >= Listed.size()) Listed.resize(std::max(size_t(index) + 1, Listed.size() * 2));
        Listing& l = Listed[size_t(index)];
        if (l.Step == Stamp) continue;
        l.Step = Stamp;
        l.Slot = i;
    }
    for (Record& rec : Records) {
        rec.Slot = kUnlisted;
        const size_t index = size_t(rec.Entity.Index);
        if (index >= Listed.size()) continue;
        Listing& l = Listed[index];
        if (l.Step != Stamp || states[l.Slot].Entity != rec.Entity) continue;
        rec.Slot = l.Slot;
        l.Claimed = Stamp;
    }
    for (uint32_t i = 0; i < states.size(); ++i) {
        if (!states[i].Shape) continue;
        const Listing& l = Listed[size_t(states[i].Entity.Index)];
        if (l.Slot == i && l.Claimed != Stamp) Fresh.push_back(i);
    }
    if (!std::is_sorted(Fresh.begin(), Fresh.end(), [&](uint32_t a, uint32_t b) {
            return states[a].Entity.Index < states[b].Entity.Index;
        }))
        std::sort(Fresh.begin(), Fresh.end(),
                  [&](uint32_t a, uint32_t b) { return states[a].Entity.Index < states[b].Entity.Index; });
    return true;
}

// Any other indices: the states sorted by index, then walked beside the records.
void PhysicsWorld::Impl::MatchSorted(std::span<const BodyState> states) {
    Fresh.clear();
    Order.clear();
    bool sorted = true;
    int32_t last = 0;
    for (uint32_t i = 0; i < states.size(); ++i) {
        if (!states[i].Shape) continue;
        if (!Order.empty() && states[i].Entity.Index <= last) sorted = false;
        last = states[i].Entity.Index;
        Order.push_back(i);
    }
    if (!sorted) {
        std::sort(Order.begin(), Order.end(), [&](uint32_t a, uint32_t b) {
            if (states[a].Entity.Index != states[b].Entity.Index) return states[a].Entity.Index < states[b].Entity.Index;
            return a < b;
        });
        Order.erase(std::unique(Order.begin(), Order.end(),
                                [&](uint32_t a, uint32_t b) { return states[a].Entity.Index == states[b].Entity.Index; }),
                    Order.end());
    }
    size_t i = 0;
    for (uint32_t slot : Order) {
        const BodyState& s = states[slot];
        while (i < Records.size() && Records[i].Entity.Index < s.Entity.Index) Records[i++].Slot = kUnlisted;
        if (i < Records.size() && Records[i].Entity == s.Entity) {
            Records[i++].Slot = slot;
        } else {
            if (i < Records.size() && Records[i].Entity.Index == s.Entity.Index) Records[i++].Slot = kUnlisted;
            Fresh.push_back(slot);
        }
    }
    while (i < Records.size()) Records[i++].Slot = kUnlisted;
}

void PhysicsWorld::Impl::DestroyGone() {
    for (Record& rec : Records) {
        if (rec.Slot != kUnlisted || !rec.Body) continue;
        World.DestroyBody(rec.Body);
        rec.Body = nullptr;
    }
}

// The records of the listed entities, old and new, in ascending entity index; bodies are created
// and rebuilt in that order.
void PhysicsWorld::Impl::CreateAndRebuild(std::span<const BodyState> states) {
    const bool anyGone = std::any_of(Records.begin(), Records.end(), [](const Record& r) { return r.Slot == kUnlisted; });
    if (Fresh.empty() && !anyGone) {
        for (Record& rec : Records) Rebuild(rec, states[rec.Slot]);
        return;
    }
    Next.clear();
    size_t i = 0;
    auto keep = [&](Record& rec) {
        if (rec.Slot == kUnlisted) return;
        Next.push_back(std::move(rec));
        Rebuild(Next.back(), states[Next.back().Slot]);
    };
    for (uint32_t slot : Fresh) {
        const BodyState& s = states[slot];
        for (; i < Records.size() && Records[i].Entity.Index < s.Entity.Index; ++i) keep(Records[i]);
        // A record of the same index is an older version, gone: skipped.
        if (i < Records.size() && Records[i].Entity.Index == s.Entity.Index) ++i;
        CreateNext(slot, s);
    }
    for (; i < Records.size(); ++i) keep(Records[i]);
    TakeNext();
}

// A listed record: what its place held before moves to its new place; then a body for one that
// could not be placed before, new fixtures for a swapped collider.
void PhysicsWorld::Impl::Rebuild(Record& rec, const BodyState& s) {
    Held& h = Places[rec.Slot];
    h = PrevPlaces[rec.PrevSlot];
    Poses[rec.Slot] = PrevPoses[rec.PrevSlot];
    if (!rec.Body) {
        Create(rec, h, s);
    } else {
        Reshape(rec, h, s);
    }
}

// A placed body whose collider was swapped gets the new one's fixture.
void PhysicsWorld::Impl::Reshape(Record& rec, Held& h, const BodyState& s) {
    if (rec.Shape.get() == s.Shape) return;
    rec.Body->DestroyFixture(rec.Body->GetFixtureList());
    Attach(rec, h, *s.Shape);
    // Box2D reset the mass when the fixture went.
    if (h.Motion == MotionType::Dynamic) SetMass(h, rec.Body, s);
    ReadMirror(h, *rec.Body);
}

// The few bodies the battle changed are found first and their memory asked for together; they
// are then pushed in ascending entity order, as every other change is made.
void PhysicsWorld::Impl::FindChanged(std::span<const BodyState> states) {
    Changed.clear();
    for (const Record& rec : Records) {
        if (!rec.Body) continue;
        Held& h = Places[rec.Slot];
        if (HoldsExactly(h, states[rec.Slot])) {
            h.Reported = false;
            continue;
        }
        Changed.push_back(rec.Slot);
    }
}

// Pushes the changed places in ascending entity index, the order every change reaches Box2D in;
// the state of Changed[k] is states[statesOf[k]] (or states[Changed[k]] without statesOf).
void PhysicsWorld::Impl::PushChanged(std::span<const BodyState> states, std::span<const uint32_t> statesOf) {
    for (uint32_t place : Changed) {
        Places[place].PrefetchBody();
        PrefetchForWrite(&Poses[place]);
    }
    const auto byIndex = [&](uint32_t a, uint32_t b) { return Places[a].Entity.Index < Places[b].Entity.Index; };
    if (statesOf.empty()) {
        if (!std::is_sorted(Changed.begin(), Changed.end(), byIndex)) std::sort(Changed.begin(), Changed.end(), byIndex);
        for (uint32_t place : Changed) Push(Places[place], states[place]);
        return;
    }
    // Sorted with the index of each state beside it: Order holds k, ordered by the place's entity.
    Order.clear();
    for (uint32_t k = 0; k < Changed.size(); ++k) Order.push_back(k);
    const auto byPlace = [&](uint32_t a, uint32_t b) { return byIndex(Changed[a], Changed[b]); };
    if (!std::is_sorted(Order.begin(), Order.end(), byPlace)) std::sort(Order.begin(), Order.end(), byPlace);
    for (uint32_t k : Order) Push(Places[Changed[k]], states[statesOf[k]]);
}

void PhysicsWorld::Impl::ReadMirror(Held& h, const b2Body& b) {
    h.X = b.GetPosition().x;
    h.Y = b.GetPosition().y;
    PoseOf(h).Angle = b.GetAngle();
    Settle(h);
    h.VelocityX = b.GetLinearVelocity().x;
    h.VelocityY = b.GetLinearVelocity().y;
    h.Damping = b.GetLinearDamping();
    h.Gravity = b.GetGravityScale();
}

float PhysicsWorld::Impl::AngleOf(Held& h, engine::quaternion rotation) {
    Pose& p = PoseOf(h);
    const std::array<uint32_t, 4> bits = std::bit_cast<std::array<uint32_t, 4>>(rotation);
    if (bits != p.RotationBits) {
        p.RotationBits = bits;
        p.RotationAngle = AngleAboutZ(rotation);
        Settle(h);
    }
    return p.RotationAngle;
}

void PhysicsWorld::Impl::ReportState(Held& h, const char* what) {
    if (h.Reported) return;
    h.Reported = true;
    engine::EngineLog::Error(fmt::format("Physics: {} has a non-finite {}; the body keeps its last state", Name(h.Entity), what));
}

// A new body at a place, its record appended to the next listing.
PhysicsWorld::Impl::Record& PhysicsWorld::Impl::CreateNext(uint32_t slot, const BodyState& s) {
    Record& rec = Next.emplace_back();
    rec.Entity = s.Entity;
    rec.Slot = slot;
    Held& h = Places[slot];
    h.Entity = s.Entity;
    Create(rec, h, s);
    return rec;
}

void PhysicsWorld::Impl::Create(Record& rec, Held& h, const BodyState& s) {
    h.Shape = s.Shape;
    const float angle = AngleOf(h, s.Rotation);
    if (!Finite2(s.Position.x, s.Position.y) || !std::isfinite(angle)) {
        ReportState(h, "position");
        return;
    }
    const MotionType motion = s.Motion();
    b2BodyDef def;
    def.type = ToBox2D(motion);
    def.position.Set(s.Position.x, s.Position.y);
    def.angle = angle;
    def.fixedRotation = true;  // inertia is infinite: nothing spins
    def.allowSleep = false;
    def.userData.pointer = PackEntity(s.Entity);
    if (motion != MotionType::Static) {
        if (Finite2(s.LinearVelocity.x, s.LinearVelocity.y))
            def.linearVelocity.Set(s.LinearVelocity.x, s.LinearVelocity.y);
        else
            ReportState(h, "velocity");
        if (std::isfinite(s.LinearDamping)) def.linearDamping = s.LinearDamping;
        if (std::isfinite(s.GravityFactor)) def.gravityScale = s.GravityFactor;
    }
    rec.Body = World.CreateBody(&def);
    PoseOf(h).Body = rec.Body;
    h.Body = rec.Body;
    h.Placed = true;
    h.Motion = motion;
    Attach(rec, h, *s.Shape);
    if (motion == MotionType::Dynamic) SetMass(h, rec.Body, s);
    ReadMirror(h, *rec.Body);
}

void PhysicsWorld::Impl::Attach(Record& rec, Held& h, const Collider& shape) {
    rec.Shape = shape.Ref();
    h.Shape = &shape;
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;  // Box2D's default material; density 0 so that only SetMass decides the mass
    if (shape.Type() == ColliderType::Sphere) {
        circle.m_p.Set(shape.Center().x, shape.Center().y);
        circle.m_radius = shape.Radius();
        def.shape = &circle;
    } else {
        box.SetAsBox(shape.Size().x * 0.5f, shape.Size().y * 0.5f, b2Vec2(shape.Center().x, shape.Center().y), 0.0f);
        def.shape = &box;
    }
    def.userData.pointer = reinterpret_cast<uintptr_t>(&shape);
    rec.Body->CreateFixture(&def);
}

void PhysicsWorld::Impl::SetMass(Held& h, b2Body* body, const BodyState& s) {
    h.InverseMassBits = std::bit_cast<uint32_t>(s.InverseMass);
    float mass = 1.0f / s.InverseMass;
    if (!(std::isfinite(mass) && mass > 0.0f)) {
        engine::EngineLog::Error(fmt::format("Physics: {} has inverse mass {}; it gets mass 1", Name(h.Entity), s.InverseMass));
        mass = 1.0f;
    }
    b2MassData data;
    data.mass = mass;
    data.center.SetZero();  // the centre of mass is the entity's origin
    data.I = 0.0f;
    body->SetMassData(&data);
}

void PhysicsWorld::Impl::Push(Held& is, const BodyState& s) {
    Pose& pose = PoseOf(is);
    b2Body* body = pose.Body;
    bool ok = true;
    const MotionType motion = s.Motion();
    bool massChanged = std::bit_cast<uint32_t>(s.InverseMass) != is.InverseMassBits;
    if (motion != is.Motion) {
        body->SetType(ToBox2D(motion));
        is.Motion = motion;
        massChanged = true;
        ReadMirror(is, *body);  // a static body loses its velocity
    }

    const float angle = AngleOf(is, s.Rotation);
    if (Finite2(s.Position.x, s.Position.y) && std::isfinite(angle)) {
        // Writing the same pose again would make Box2D re-synchronise the broad phase and look
        // for new contacts: a body the battle did not move is left alone.
        if (is.X != s.Position.x || is.Y != s.Position.y || pose.Angle != angle) {
            body->SetTransform(b2Vec2(s.Position.x, s.Position.y), angle);
            is.X = s.Position.x;
            is.Y = s.Position.y;
            pose.Angle = angle;
            Settle(is);
        }
    } else {
        ReportState(is, "position");
        ok = false;
    }

    if (motion != MotionType::Static) {
        if (Finite2(s.LinearVelocity.x, s.LinearVelocity.y)) {
            if (is.VelocityX != s.LinearVelocity.x || is.VelocityY != s.LinearVelocity.y) {
                body->SetLinearVelocity(b2Vec2(s.LinearVelocity.x, s.LinearVelocity.y));
                is.VelocityX = s.LinearVelocity.x;
                is.VelocityY = s.LinearVelocity.y;
            }
        } else {
            ReportState(is, "velocity");
            ok = false;
        }
        if (std::isfinite(s.LinearDamping)) {
            if (is.Damping != s.LinearDamping) {
                body->SetLinearDamping(s.LinearDamping);
                is.Damping = s.LinearDamping;
            }
        } else {
            ReportState(is, "damping");
            ok = false;
        }
        if (std::isfinite(s.GravityFactor)) {
            if (is.Gravity != s.GravityFactor) {
                body->SetGravityScale(s.GravityFactor);
                is.Gravity = s.GravityFactor;
            }
        } else {
            ReportState(is, "gravity factor");
            ok = false;
        }
    }
    if (motion == MotionType::Dynamic && massChanged) {
        SetMass(is, body, s);
        ReadMirror(is, *body);
    }
    if (ok) is.Reported = false;
}

void PhysicsWorld::Impl::StepBox2D() {
    const auto begin = std::chrono::steady_clock::now();
    World.Step(FixedTimeStep, VelocityIterations, PositionIterations);
    Own.StepMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    const b2Profile& profile = World.GetProfile();
    ++Own.Steps;
    Own.CollideMs += profile.collide;
    Own.SolveMs += profile.solve;
    Own.BroadPhaseMs += profile.broadphase;
}

// After the step, place by place: the grid gets every body as Box2D left it, and what each moving
// body's place holds (and its state or result, when given) Box2D's position and velocity. No
// body turns (inertia is infinite, and nothing sets a spin), so a step leaves its angle as it was,
// but for the sign of a zero, to which every comparison of angles is blind: only the places, not
// their poses, are walked.
void PhysicsWorld::Impl::Collect(std::span<BodyState> states, std::span<const Result> results) {
    constexpr size_t kAhead = 8;  // bodies are scattered in Box2D's blocks: asked for ahead
    const size_t n = Places.size();
    Held* places = Places.data();
    // What is read of a body: its transform and linear velocity (bytes 12 to 72).
    const auto ask = [&](size_t i) {
        if (const void* body = places[i].Body) {
            __builtin_prefetch(static_cast<const char*>(body) + 12);
            __builtin_prefetch(static_cast<const char*>(body) + 71);
        }
    };
    for (size_t i = 0; i < n && i < kAhead; ++i) ask(i);
    // The rows the results go to were last read before the step, which has pushed them out.
    constexpr size_t kRowsAhead = 16;
    const bool toRows = !results.empty();
    Grid.Begin();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) ask(i + kAhead);
        if (toRows && i + kRowsAhead < n) {
            PrefetchForWrite(results[i + kRowsAhead].Position);
            PrefetchForWrite(results[i + kRowsAhead].Velocity);
        }
        Held& is = places[i];
        const b2Body* body = static_cast<const b2Body*>(is.Body);
        if (!body) continue;
        const b2Transform& xf = body->GetTransform();
        Grid.Add(is.Entity, *is.Shape, {xf.p.x, xf.p.y}, {xf.q.c, xf.q.s});
        if (is.Motion == MotionType::Static) continue;
        const b2Vec2& v = body->GetLinearVelocity();
        is.X = xf.p.x;
        is.Y = xf.p.y;
        is.VelocityX = v.x;
        is.VelocityY = v.y;
        if (toRows) {
            const Result& r = results[i];
            if (r.Position) {
                r.Position[0] = xf.p.x;
                r.Position[1] = xf.p.y;
            }
            if (r.Velocity) {
                r.Velocity[0] = v.x;
                r.Velocity[1] = v.y;
            }
        }
        if (states.empty()) continue;
        BodyState& s = states[i];
        s.Position.x = xf.p.x;
        s.Position.y = xf.p.y;
        s.LinearVelocity.x = v.x;
        s.LinearVelocity.y = v.y;
    }
    const auto dealt = std::chrono::steady_clock::now();
    Grid.Finish();
    LastDealMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - dealt).count();
}

PhysicsWorld::PhysicsWorld() : Impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(std::span<BodyState> bodies) {
    Impl& w = *Impl_;
    if (!w.MatchAsBefore(bodies)) w.Restructure(bodies);
    w.PushChanged(bodies, {});
    w.StepBox2D();
    w.Collect(bodies, {});
}

std::span<const PhysicsWorld::Held> PhysicsWorld::Listing() const { return Impl_->Places; }

void PhysicsWorld::StepChanged(std::span<const uint32_t> places, std::span<const BodyState> changed,
                               std::span<const Result> results) {
    Impl& w = *Impl_;
    w.Changed.clear();
    w.StatesOf.clear();
    for (size_t k = 0; k < places.size() && k < changed.size(); ++k) {
        const uint32_t place = places[k];
        if (place >= w.Places.size() || w.Places[place].Compare(changed[k]) == Held::Fit::Other) {
            engine::EngineLog::Error(fmt::format("Physics: {} is not the body listed at place {}; its state is left out",
                                                 Name(changed[k].Entity), place));
            continue;
        }
        w.Changed.push_back(place);
        w.StatesOf.push_back(uint32_t(k));
    }
    const auto begin = std::chrono::steady_clock::now();
    w.PushChanged(changed, w.StatesOf);
    const auto pushed = std::chrono::steady_clock::now();
    w.StepBox2D();
    const auto stepped = std::chrono::steady_clock::now();
    w.Collect({}, results.size() == w.Places.size() ? results : std::span<const Result>{});
    const auto collected = std::chrono::steady_clock::now();
    using Ms = std::chrono::duration<double, std::milli>;
    w.Adapter.PushMs += Ms(pushed - begin).count();
    w.Adapter.ReadBackMs += Ms(collected - stepped).count() - w.LastDealMs;
    w.Adapter.GridMs += w.LastDealMs;
}

uint32_t PhysicsWorld::PlaceOf(BodyEntity entity) const {
    const Impl& w = *Impl_;
    if (!w.ListedByIndex || entity.Index < 0 || size_t(entity.Index) >= w.Listed.size()) return kNotListed;
    const Impl::Listing& l = w.Listed[size_t(entity.Index)];
    if (l.Step != w.Stamp || l.Slot >= w.Places.size() || w.Places[l.Slot].Entity != entity) return kNotListed;
    return l.Slot;
}

bool PhysicsWorld::StepRelisted(std::span<const uint32_t> from, std::span<const uint32_t> places,
                                std::span<const BodyState> changed, std::span<const uint32_t> wholePlaces,
                                std::span<const BodyState> whole, std::span<const Result> results) {
    Impl& w = *Impl_;
    if (!w.Relist(from, wholePlaces, whole)) return false;
    if (w.RelistPlaces.empty()) {
        StepChanged(places, changed, results);
        return true;
    }
    // The bodies given whole that Box2D does not hold as given, beside the caller's changed ones;
    // the hand-over orders them all by entity index.
    w.RelistPlaces.insert(w.RelistPlaces.end(), places.begin(), places.end());
    w.RelistStates.insert(w.RelistStates.end(), changed.begin(), changed.end());
    StepChanged(w.RelistPlaces, w.RelistStates, results);
    return true;
}

int32_t PhysicsWorld::BodyCount() const { return Impl_->World.GetBodyCount(); }

const PhysicsWorld::Box2DTime& PhysicsWorld::OwnStepTime() const { return Impl_->Own; }
const PhysicsWorld::AdapterTime& PhysicsWorld::OwnAdapterTime() const { return Impl_->Adapter; }

PhysicsWorld::Box2DFacts PhysicsWorld::Facts() const { return FactsOf(Impl_->World); }

PhysicsWorld::Box2DFacts PhysicsWorld::FactsOf(const b2World& world) {
    Box2DFacts f;
    f.Bodies = world.GetBodyCount();
    f.Contacts = world.GetContactCount();
    for (const b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++f.TouchingContacts;
    f.Proxies = world.GetProxyCount();
    f.TreeHeight = world.GetTreeHeight();
    f.TreeBalance = world.GetTreeBalance();
    f.TreeQuality = world.GetTreeQuality();
    return f;
}

namespace {

// The exact closest-point test on each candidate of the grid.
template <typename Sink>
struct OverlapQuery {
    float3 Center;
    float Radius = 0.0f;
    CollisionFilter Filter;
    const BodyGrid* Grid = nullptr;
    Sink* Out = nullptr;
    void Report(const GridBody& b) {
        const Collider& collider = *b.Shape;
        if (!CanCollide(Filter, collider.Filter())) return;
        const float2 center{Center.x, Center.y};
        if (collider.Type() == ColliderType::Sphere) {
            // Crowds are circles: the distance to a circle is the distance to its centre less the
            // radius; the closest point is only worked out for a hit.
            const float2 circle{b.X, b.Y};
            const float radius = b.Radius;
            const float2 d = center - circle;
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            if (len <= radius) {
                Out->Add({b.Entity, Center, 0.0f});
            } else if (len - radius <= Radius) {
                const float2 point = circle + d * (radius / len);
                Out->Add({b.Entity, {point.x, point.y, Center.z}, len - radius});
            }
            return;
        }
        const ClosestPoint closest = ClosestPointTo(Grid->BoxAt(b.Box), center);
        const float2 d = center - closest.Point;
        const float distance = closest.Inside ? 0.0f : std::sqrt(d.x * d.x + d.y * d.y);
        if (distance <= Radius) Out->Add({b.Entity, {closest.Point.x, closest.Point.y, Center.z}, distance});
    }
};

template <typename Sink>
void RunOverlap(const BodyGrid& grid, float3 center, float radius, const CollisionFilter& filter, Sink& sink) {
    if (!Finite3(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    OverlapQuery<Sink> query;
    query.Center = center;
    query.Radius = radius;
    query.Filter = filter;
    query.Grid = &grid;
    query.Out = &sink;
    grid.ForEachNear(center.x, center.y, radius, [&](const GridBody& b) { query.Report(b); });
}

struct ListSink {
    std::vector<DistanceHit>* Hits;
    void Add(const DistanceHit& hit) { Hits->push_back(hit); }
};
struct VisitorSink {
    static constexpr size_t kBatch = 64;
    PhysicsWorld::OverlapVisitor* Visitor = nullptr;
    DistanceHit Batch[kBatch];
    size_t Count = 0;
    void Add(const DistanceHit& hit) {
        Batch[Count++] = hit;
        if (Count == kBatch) Flush();
    }
    void Flush() {
        if (Count > 0) Visitor->Visit(std::span<const DistanceHit>(Batch, Count));
        Count = 0;
    }
};

}  // namespace

bool PhysicsWorld::OverlapSphere(float3 center, float radius, const CollisionFilter& filter,
                                 std::vector<DistanceHit>& hits) const {
    hits.clear();
    ListSink sink{&hits};
    RunOverlap(Impl_->Grid, center, radius, filter, sink);
    SortByDistance(hits, radius);
    return !hits.empty();
}

void PhysicsWorld::VisitOverlaps(float3 center, float radius, const CollisionFilter& filter, OverlapVisitor& visitor) const {
    VisitorSink sink;
    sink.Visitor = &visitor;
    RunOverlap(Impl_->Grid, center, radius, filter, sink);
    sink.Flush();
}

namespace {

// Collects every hit: Box2D reports in tree order, so order comes from sorting afterwards.
struct RayCollect final : b2RayCastCallback {
    CollisionFilter Filter;
    float Z = 0.0f;
    std::vector<CastHit>* Hits = nullptr;  // every hit, or only the best one when null
    CastHit Best;
    bool Found = false;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (!CanCollide(Filter, ColliderOf(fixture).Filter())) return -1.0f;
        const CastHit hit{EntityOf(fixture->GetBody()), {point.x, point.y, Z}, {normal.x, normal.y, 0.0f}, fraction};
        if (Hits) {
            Hits->push_back(hit);
        } else if (!Found || hit.Fraction < Best.Fraction ||
                   (hit.Fraction == Best.Fraction && hit.Entity.Index < Best.Entity.Index)) {
            Best = hit;
            Found = true;
        }
        return 1.0f;
    }
};

bool UsableRay(const RaycastInput& input) {
    return Finite3(input.Start) && Finite3(input.End) && (input.Start.x != input.End.x || input.Start.y != input.End.y);
}

}  // namespace

bool PhysicsWorld::CastRay(const RaycastInput& input, CastHit& closest) const {
    closest = CastHit{};
    if (!UsableRay(input)) return false;
    RayCollect collect;
    collect.Filter = input.Filter;
    collect.Z = input.Start.z;
    Impl_->World.RayCast(&collect, b2Vec2(input.Start.x, input.Start.y), b2Vec2(input.End.x, input.End.y));
    if (collect.Found) closest = collect.Best;
    return collect.Found;
}

bool PhysicsWorld::CastRay(const RaycastInput& input, std::vector<CastHit>& hits) const {
    hits.clear();
    if (!UsableRay(input)) return false;
    RayCollect collect;
    collect.Filter = input.Filter;
    collect.Z = input.Start.z;
    collect.Hits = &hits;
    Impl_->World.RayCast(&collect, b2Vec2(input.Start.x, input.Start.y), b2Vec2(input.End.x, input.End.y));
    SortByFraction(hits);
    return !hits.empty();
}

bool PhysicsWorld::CastSphere(const SphereCastInput& input, std::vector<CastHit>& hits) const {
    hits.clear();
    if (!Finite3(input.Start) || !Finite3(input.End) || !(input.Radius >= 0.0f) || !std::isfinite(input.Radius))
        return false;
    const float2 start{input.Start.x, input.Start.y};
    const float2 translation = float2{input.End.x, input.End.y} - start;
    const float length = std::sqrt(translation.x * translation.x + translation.y * translation.y);
    const float2 direction = length > 0.0f ? translation / length : float2{};
    // Whatever the swept disc touches lies within half the sweep and the radius of its middle; the
    // grid holds every body as the last step left it, as Box2D's tree does.
    const float2 middle = start + translation * 0.5f;
    const float reach = length * 0.5f + input.Radius;
    if (!std::isfinite(reach) || !std::isfinite(middle.x) || !std::isfinite(middle.y)) return false;
    const BodyGrid& grid = Impl_->Grid;
    // Most spheres the cells around give are well beyond that reach plus their own radius, and the
    // sweep's square roots would only reject them: a test in double passes them over first. A tenth
    // over the exact bound and the grid's rounding band keep every sphere the sweep could accept.
    const double slack = 1e-5 * (std::fabs(double(middle.x)) + std::fabs(double(middle.y)) + double(reach) + 1e-3);
    grid.ForEachNear(middle.x, middle.y, reach, [&](const GridBody& b) {
        if (!CanCollide(input.Filter, b.Shape->Filter())) return;
        PlacedShape shape;
        if (b.Shape->Type() == ColliderType::Sphere) {
            const double dx = double(b.X) - double(middle.x), dy = double(b.Y) - double(middle.y);
            const double within = 1.1 * (double(b.Radius) + double(reach)) + slack;
            if (dx * dx + dy * dy > within * within) return;
            shape.Type = ColliderType::Sphere;
            shape.Center = {b.X, b.Y};
            shape.Radius = b.Radius;
        } else {
            shape = grid.BoxAt(b.Box);
        }
        float fraction = 0.0f;
        if (!SweepDisc(shape, start, translation, input.Radius, fraction)) return;
        const float2 center = start + translation * fraction;
        const float2 point = ClosestPointTo(shape, center).Point;
        const float2 normal = ContactNormal(shape, center, direction);
        hits.push_back({b.Entity, {point.x, point.y, input.Start.z}, {normal.x, normal.y, 0.0f}, fraction});
    });
    SortByFraction(hits);
    return !hits.empty();
}

}  // namespace platform::physics
