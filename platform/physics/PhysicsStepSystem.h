// The physics step of the fixed-step group: keeps the physics world in step with the entities that
// own bodies, advances it by one fixed step and writes the result back. It owns the world and makes
// it the entity world's PhysicsWorld resource, through which every query reaches it.
//
// A body belongs to every entity with an EntityTransform, a BodyCollider (not null) and a
// BodyWorldIndex of this world; BodyVelocity, BodyMass, BodyDamping and BodyGravityFactor decide
// its kind and motion (see BodyState). After the step, dynamic and kinematic bodies write position
// x, y into EntityTransform and linear velocity x, y into BodyVelocity.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform::physics {

constexpr BodyEntity BodyEntityOf(ecs::Entity e) { return {e.Index, e.Version}; }
constexpr ecs::Entity EntityOf(BodyEntity e) { return {e.Index, e.Version}; }

class PhysicsStepSystem : public ecs::SystemBase {
public:
    explicit PhysicsStepSystem(uint32_t worldIndex = 0) : WorldIndex_(worldIndex) {}

    PhysicsWorld& Physics() { return Physics_; }
    const PhysicsWorld& Physics() const { return Physics_; }
    // For the benchmarks, over the updates so far: the time reading the rows before the world's
    // part (every update), and the updates that handed the world every body's whole state (a body
    // the world could not place, a listing it refused) with their time less Box2D's Step.
    double GatherMs() const { return GatherMs_; }
    uint64_t WholeListings() const { return WholeListings_; }
    double WholeListingMs() const { return WholeListingMs_; }
    // The same for the updates whose listing changed by bodies gone, moved, made or reshaped.
    uint64_t Relistings() const { return Relistings_; }
    double RelistingMs() const { return RelistingMs_; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    // Where a body's results go; valid until the next structural change, i.e. through this update.
    struct WriteBack {
        ecs::EntityTransform* Transform;
        BodyVelocity* Velocity;  // null for static bodies
    };

    // One table's columns, the optional ones included, found once and read row by row instead of
    // finding every entity and each of its optional components.
    struct Columns;
    // The rows against the world's latest listing; the states that differ are in Changed_ with
    // their places in the new listing.
    enum class Listing : uint8_t {
        Steady,    // the same bodies at the same places: StepChanged
        Relisted,  // bodies gone, moved, new or reshaped: StepRelisted with From_ and Whole_
        Whole,     // a body the world holds unplaced: every state for Step
    };
    // Where the steady walk met the first row that is not the body held at its place: the table
    // (its index among the matches), the row, and the place it would have had.
    struct Stop {
        size_t Table = 0;
        uint32_t Row = 0;
        uint32_t Place = 0;
    };
    template <class Walk>
    bool ForEachBodyTable(ecs::World& w, const uint32_t& written, size_t first, Walk&& walk);
    Listing GatherChanged(ecs::World& w, const Stop& from);
    bool GatherSteady(ecs::World& w, Stop& stop);
    template <class Changed>
    static bool CompareRow(const Columns& c, uint32_t r, const PhysicsWorld::Held& held, PhysicsWorld::Result& result,
                           Changed&& changed);
    void Gather(ecs::Archetype& a, const ecs::QueryMatch& m);

    uint32_t WorldIndex_;
    double GatherMs_ = 0.0;
    uint64_t WholeListings_ = 0;
    double WholeListingMs_ = 0.0;
    uint64_t Relistings_ = 0;
    double RelistingMs_ = 0.0;
    PhysicsWorld Physics_;
    ecs::EntityQuery<ecs::EntityTransform, const BodyCollider, const BodyWorldIndex> Bodies_;
    ecs::QueryData* BodyTables_ = nullptr;
    std::vector<BodyState> States_;
    std::vector<WriteBack> Targets_;
    std::vector<BodyState> Changed_;
    std::vector<uint32_t> ChangedPlaces_;
    std::vector<uint32_t> From_;  // Relisted: each place's body's place in the world's listing
    // Relisted: the whole states of new bodies and swapped colliders, and their places.
    std::vector<uint32_t> WholePlaces_;
    std::vector<BodyState> Whole_;
    std::vector<PhysicsWorld::Result> Results_;
};

}  // namespace platform::physics
