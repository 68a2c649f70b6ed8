#include "platform/physics/PhysicsStepSystem.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstring>

namespace platform::physics {
namespace {

// The column of an optional component in a table; null when the table has none.
template <class T>
T* ColumnData(ecs::Archetype& a) {
    const int32_t c = a.ColumnOf(ecs::TypeIdOf<T>());
    return c < 0 ? nullptr : reinterpret_cast<T*>(a.ColumnAt(c).Data);
}

}  // namespace

void PhysicsStepSystem::OnCreate() {
    ecs::World& w = GetWorld();
    Bodies_ = Query<ecs::EntityTransform, const BodyCollider, const BodyWorldIndex>();
    BodyTables_ = &w.ResolveQuery(Bodies_.Desc());
    w.SetResource<PhysicsWorld>(&Physics_);
}

void PhysicsStepSystem::OnDestroy() {
    if (GetWorld().GetResource<PhysicsWorld>() == &Physics_) GetWorld().SetResource<PhysicsWorld>(nullptr);
}

struct PhysicsStepSystem::Columns {
    ecs::EntityTransform* Transforms;
    const BodyCollider* Colliders;
    const BodyWorldIndex* Indices;
    BodyVelocity* Velocities;
    const BodyMass* Masses;
    const BodyDamping* Dampings;
    const BodyGravityFactor* Gravities;
    const ecs::Entity* Entities;

    Columns(ecs::Archetype& a, const ecs::QueryMatch& m)
        : Transforms(reinterpret_cast<ecs::EntityTransform*>(a.ColumnAt(m.Columns[0]).Data)),
          Colliders(reinterpret_cast<const BodyCollider*>(a.ColumnAt(m.Columns[1]).Data)),
          Indices(reinterpret_cast<const BodyWorldIndex*>(a.ColumnAt(m.Columns[2]).Data)),
          Velocities(ColumnData<BodyVelocity>(a)),
          Masses(ColumnData<BodyMass>(a)),
          Dampings(ColumnData<BodyDamping>(a)),
          Gravities(ColumnData<BodyGravityFactor>(a)),
          Entities(a.Entities()) {}

    bool Listed(uint32_t r, uint32_t world) const { return Colliders[r].Value && Indices[r].Value == world; }
    void Read(uint32_t r, BodyState& s) const {
        const ecs::EntityTransform& transform = Transforms[r];
        s.Entity = BodyEntityOf(Entities[r]);
        s.Shape = Colliders[r].Value.get();
        s.Position = transform.Position;
        s.Rotation = transform.Rotation;
        s.HasVelocity = Velocities != nullptr;
        s.LinearVelocity = Velocities ? Velocities[r].Linear : engine::float3{};
        s.HasMass = Masses != nullptr;
        s.InverseMass = Masses ? Masses[r].InverseMass : 0.0f;
        s.LinearDamping = Dampings ? Dampings[r].Linear : 0.0f;
        s.GravityFactor = Gravities ? Gravities[r].Value : 0.0f;
    }
};

// One listed row against what the world holds at its place: false when it is another body.
// Its result's target is written; a changed state goes to `changed(state)`.
template <class Changed>
bool PhysicsStepSystem::CompareRow(const Columns& c, uint32_t r, const PhysicsWorld::Held& held,
                                   PhysicsWorld::Result& result, Changed&& changed) {
    BodyState s;
    c.Read(r, s);
    switch (held.Compare(s)) {
        case PhysicsWorld::Held::Fit::Same: break;
        case PhysicsWorld::Held::Fit::Changed:
            held.PrefetchBody();
            changed(s);
            break;
        case PhysicsWorld::Held::Fit::Other: return false;
    }
    if (c.Velocities)
        result = {&c.Transforms[r].Position.x, &c.Velocities[r].Linear.x};
    else
        result = {};
    return true;
}

// Each body table that has rows from the `first`, with room in Results_ for all of them after the
// `written` so far: the rows are written in place, and Results_ is trimmed to what was written
// after each table.
template <class Walk>
bool PhysicsStepSystem::ForEachBodyTable(ecs::World& w, const uint32_t& written, size_t first, Walk&& walk) {
    const std::vector<ecs::QueryMatch>& matches = BodyTables_->Matches;
    for (size_t t = first; t < matches.size(); ++t) {
        const ecs::QueryMatch& m = matches[t];
        ecs::Archetype& a = w.ArchetypeAt(m.Archetype);
        if (!a.Count()) continue;
        const Columns c(a, m);
        Results_.resize(written + a.Count());
        const bool go = walk(t, a, m, c, Results_.data());
        Results_.resize(written);
        if (!go) return false;
    }
    return true;
}

namespace {
// The place's state bit for bit as the world holds it, upright: nothing to hand over. Equal bits
// are equal values (the world holds finite ones only); a value equal but not in its bits (a zero
// of the other sign) is handed over and changes nothing.
inline bool SameBits(const PhysicsWorld::Held& h, const ecs::Entity e, const Collider* shape,
                     const ecs::EntityTransform& t, const BodyVelocity* v, const BodyMass* mass,
                     const BodyDamping* damping, const BodyGravityFactor* gravity) {
    if (!h.Placed || h.Reported || !h.Upright) return false;
    if (e.Index != h.Entity.Index || e.Version != h.Entity.Version || shape != h.Shape) return false;
    uint64_t position, held;
    std::memcpy(&position, &t.Position, 8);
    std::memcpy(&held, &h.X, 8);
    if (position != held) return false;
    std::array<uint32_t, 4> rotation;
    std::memcpy(rotation.data(), &t.Rotation, 16);
    if (rotation != PhysicsWorld::Held::kUpright) return false;
    const float inverseMass = mass ? mass->InverseMass : 0.0f;
    if (std::bit_cast<uint32_t>(inverseMass) != h.InverseMassBits) return false;
    if (!v) return h.Motion == MotionType::Static;
    if (h.Motion != (mass && inverseMass != 0.0f ? MotionType::Dynamic : MotionType::Kinematic)) return false;
    uint64_t velocity, heldVelocity;
    std::memcpy(&velocity, &v->Linear, 8);
    std::memcpy(&heldVelocity, &h.VelocityX, 8);
    if (velocity != heldVelocity) return false;
    return std::bit_cast<uint32_t>(damping ? damping->Linear : 0.0f) == std::bit_cast<uint32_t>(h.Damping) &&
           std::bit_cast<uint32_t>(gravity ? gravity->Value : 0.0f) == std::bit_cast<uint32_t>(h.Gravity);
}
}  // namespace

// The same walk as Gather, but each state is compared with what the world holds at its place
// instead of being stored: in the steady frame only the few the battle changed are kept, beside
// where each body's results go. A body met at another place than the world's (a body before it
// left, a row moved to fill a table's hole) is compared with what the world holds at its own place,
// which From_ then keeps for each place of the new listing; a body the world does not list yet, or
// whose collider was swapped, has its whole state read into Whole_.
// It goes on from where the steady walk stopped (`from`): every listed row before it was the body
// the world holds at its own place, so its changes and results stand and the places before keep
// their bodies.
PhysicsStepSystem::Listing PhysicsStepSystem::GatherChanged(ecs::World& w, const Stop& from) {
    From_.clear();
    WholePlaces_.clear();
    Whole_.clear();
    const std::span<const PhysicsWorld::Held> held = Physics_.Listing();
    uint32_t n = from.Place;
    Results_.resize(n);
    uint32_t shift = 0;  // modulo 2^32: the place of the row before less its place in the new listing
    bool relisted = false, whole = false;
    const bool walked = ForEachBodyTable(w, n, from.Table, [&](size_t t, ecs::Archetype& a, const ecs::QueryMatch& m,
                                                               const Columns& c, PhysicsWorld::Result* results) {
        ecs::detail::ForEachRow(a, m, t == from.Table ? from.Row : 0, a.Count(), [&](uint32_t r) {
            if (whole || !c.Listed(r, WorldIndex_)) return;
            const auto changed = [&](const BodyState& s) {
                Changed_.push_back(s);
                ChangedPlaces_.push_back(n);
            };
            // Where the row before was, shifted as far as it: after a body left, the rows behind
            // it in its table stay at their places, those of the later tables move up by one.
            uint32_t at = n + shift;
            const BodyEntity entity = BodyEntityOf(c.Entities[r]);
            if (at >= held.size() || held[at].Entity != entity) {
                at = Physics_.PlaceOf(entity);
                if (at != PhysicsWorld::kNotListed) shift = at - n;
            }
            // Most rows are held bit for bit, as in the steady walk.
            const auto same = [&] {
                BodyVelocity* v = c.Velocities ? c.Velocities + r : nullptr;
                if (!SameBits(held[at], c.Entities[r], c.Colliders[r].Value.get(), c.Transforms[r], v,
                              c.Masses ? c.Masses + r : nullptr, c.Dampings ? c.Dampings + r : nullptr,
                              c.Gravities ? c.Gravities + r : nullptr))
                    return false;
                results[n] = v ? PhysicsWorld::Result{&c.Transforms[r].Position.x, &v->Linear.x} : PhysicsWorld::Result{};
                return true;
            };
            if (at != PhysicsWorld::kNotListed && (same() || CompareRow(c, r, held[at], results[n], changed))) {
                if (at != n && !relisted) {
                    relisted = true;
                    for (uint32_t k = 0; k < n; ++k) From_.push_back(k);
                }
                if (relisted) From_.push_back(at);
                ++n;
                return;
            }
            // A new body, or one whose collider was swapped: its whole state. Any other (a body
            // the world holds unplaced) takes the whole listing.
            if (at != PhysicsWorld::kNotListed && !(held[at].Placed && held[at].Shape)) {
                whole = true;
                return;
            }
            if (!relisted) {
                relisted = true;
                for (uint32_t k = 0; k < n; ++k) From_.push_back(k);
            }
            From_.push_back(at);
            WholePlaces_.push_back(n);
            Whole_.emplace_back();
            c.Read(r, Whole_.back());
            results[n] = c.Velocities ? PhysicsWorld::Result{&c.Transforms[r].Position.x, &c.Velocities[r].Linear.x}
                                      : PhysicsWorld::Result{};
            ++n;
        });
        return !whole;
    });
    if (!walked) return Listing::Whole;
    if (!relisted && n == held.size()) return Listing::Steady;
    if (!relisted)  // only bodies at the end gone
        for (uint32_t k = 0; k < n; ++k) From_.push_back(k);
    return Listing::Relisted;
}


// The steady frame's walk: each listed row is the body the world lists at the same place, most of
// them held bit for bit. False, for the whole walk to decide, when a row is any other.
bool PhysicsStepSystem::GatherSteady(ecs::World& w, Stop& stop) {
    Changed_.clear();
    ChangedPlaces_.clear();
    Results_.clear();
    const std::span<const PhysicsWorld::Held> listing = Physics_.Listing();
    const PhysicsWorld::Held* held = listing.data();
    const uint32_t size = uint32_t(listing.size());
    uint32_t n = 0;
    // Past the last table when every row was the body held at its place.
    stop = {BodyTables_->Matches.size(), 0, 0};
    const bool walked = ForEachBodyTable(w, n, 0, [&](size_t t, ecs::Archetype& a, const ecs::QueryMatch& m,
                                                      const Columns& c, PhysicsWorld::Result* results) {
        const auto changed = [&](const BodyState& s) {
            Changed_.push_back(s);
            ChangedPlaces_.push_back(n);
        };
        // One listed row at place n; false when it is not the body held there.
        const auto row = [&](uint32_t r, BodyVelocity* v, const BodyMass* mass, const BodyDamping* damping,
                             const BodyGravityFactor* gravity) {
            if (n >= size) {
                stop = {t, r, n};
                return false;
            }
            const PhysicsWorld::Held& h = held[n];
            if (SameBits(h, c.Entities[r], c.Colliders[r].Value.get(), c.Transforms[r], v, mass, damping, gravity)) {
                results[n] = v ? PhysicsWorld::Result{&c.Transforms[r].Position.x, &v->Linear.x} : PhysicsWorld::Result{};
            } else if (!CompareRow(c, r, h, results[n], changed)) {
                stop = {t, r, n};
                return false;
            }
            ++n;
            return true;
        };
        if (!m.Filtered() && c.Velocities && c.Masses && c.Dampings && c.Gravities) {
            // The moving crowd's tables: every optional column there, none checked row by row.
            // Their positions and velocities are written back after the step: asked for to be
            // written while they are read here, the lines the workers shared during the frame
            // arrive owned once, instead of shared now and claimed again at the write.
            constexpr uint32_t kAhead = 16;
            for (uint32_t r = 0, count = a.Count(); r < count; ++r) {
                if (r + kAhead < count) {
                    PrefetchForWrite(c.Transforms + r + kAhead);
                    PrefetchForWrite(c.Velocities + r + kAhead);
                }
                if (c.Listed(r, WorldIndex_) && !row(r, c.Velocities + r, c.Masses + r, c.Dampings + r, c.Gravities + r))
                    return false;
            }
        } else {
            bool steady = true;
            ecs::detail::ForEachRow(a, m, 0, a.Count(), [&](uint32_t r) {
                if (!steady || !c.Listed(r, WorldIndex_)) return;
                steady = row(r, c.Velocities ? c.Velocities + r : nullptr, c.Masses ? c.Masses + r : nullptr,
                             c.Dampings ? c.Dampings + r : nullptr, c.Gravities ? c.Gravities + r : nullptr);
            });
            return steady;
        }
        return true;
    });
    if (walked) stop = {BodyTables_->Matches.size(), 0, n};
    return walked && n == size;
}

void PhysicsStepSystem::Gather(ecs::Archetype& a, const ecs::QueryMatch& m) {
    const Columns c(a, m);
    // Room for every row, trimmed afterwards: the rows are written in place.
    size_t n = States_.size();
    States_.resize(n + a.Count());
    Targets_.resize(n + a.Count());
    BodyState* states = States_.data();
    WriteBack* targets = Targets_.data();
    ecs::detail::ForEachRow(a, m, 0, a.Count(), [&](uint32_t r) {
        if (!c.Listed(r, WorldIndex_)) return;
        c.Read(r, states[n]);
        targets[n] = {&c.Transforms[r], c.Velocities ? &c.Velocities[r] : nullptr};
        ++n;
    });
    States_.resize(n);
    Targets_.resize(n);
}

void PhysicsStepSystem::OnUpdate() {
    ecs::World& w = GetWorld();
    const auto begin = std::chrono::steady_clock::now();
    w.RefreshQuery(*BodyTables_);
    w.BeginIteration();
    // Not shared out over the workers: at the cap, handing out the stretches cost more than
    // the walk itself.
    Stop stop;
    const Listing listing = GatherSteady(w, stop) ? Listing::Steady : GatherChanged(w, stop);
    w.EndIteration();
    const double gathered = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (listing == Listing::Steady) {
        GatherMs_ += gathered;
        Physics_.StepChanged(ChangedPlaces_, Changed_, Results_);
        return;
    }
    if (listing == Listing::Relisted) {
        const double boxBefore = Physics_.OwnStepTime().StepMs;
        if (Physics_.StepRelisted(From_, ChangedPlaces_, Changed_, WholePlaces_, Whole_, Results_)) {
            GatherMs_ += gathered;
            ++Relistings_;
            RelistingMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() -
                            (Physics_.OwnStepTime().StepMs - boxBefore);
            return;
        }
    }
    w.BeginIteration();
    States_.clear();
    Targets_.clear();
    for (const ecs::QueryMatch& m : BodyTables_->Matches) {
        ecs::Archetype& a = w.ArchetypeAt(m.Archetype);
        if (a.Count()) Gather(a, m);
    }
    w.EndIteration();
    GatherMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();

    const double boxBefore = Physics_.OwnStepTime().StepMs;
    Physics_.Step(States_);
    for (size_t i = 0; i < States_.size(); ++i) {
        const BodyState& s = States_[i];
        const WriteBack& t = Targets_[i];
        if (!t.Velocity) continue;  // static: nothing moved
        t.Transform->Position.x = s.Position.x;
        t.Transform->Position.y = s.Position.y;
        t.Velocity->Linear.x = s.LinearVelocity.x;
        t.Velocity->Linear.y = s.LinearVelocity.y;
    }
    ++WholeListings_;
    WholeListingMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() -
                   (Physics_.OwnStepTime().StepMs - boxBefore);
}

}  // namespace platform::physics
