// The physics world: Box2D on the XY plane, kept in step with the entities that own bodies, stepped
// at a fixed 0.02 s, and asked overlap, ray and sphere-cast questions with answers in a fixed order.
//
// Frame use: fill one BodyState per body (any order), call Step(states), copy the states back to
// the entities. Queries read the world as the latest step left it: positions written to entities
// later count from the next step.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/physics/BodyState.h"
#include "platform/physics/Prefetch.h"
#include "platform/physics/QueryHits.h"

class b2World;

namespace platform::physics {

class PhysicsWorld {
public:
    static constexpr float FixedTimeStep = 0.02f;  // seconds
    static constexpr int VelocityIterations = 8;
    static constexpr int PositionIterations = 3;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step over exactly these bodies, handled in ascending entity index whatever their
    // order in `bodies` (an index given twice counts once, the first time):
    //   1. destroy the bodies of entities no longer listed, create the new ones, rebuild a body
    //      whose collider was swapped;
    //   2. push position, rotation about z, linear velocity, damping, gravity factor and, when it
    //      changed, the mass (an inverse mass of 0 turns a body kinematic, a non-zero one dynamic);
    //   3. advance Box2D by FixedTimeStep;
    //   4. write position x, y and linear velocity x, y back into `bodies`.
    // A non-finite position, rotation, velocity or damping never reaches Box2D: the body keeps what
    // it had and one error line is written. A mass that is not finite and > 0 counts as mass 1,
    // with an error line. Box2D caps what velocity moves a body in one step at 2 units (100 units
    // per second); a position written by the caller is not capped.
    void Step(std::span<BodyState> bodies);

    // What the world holds for the state at each place of the latest step's listing, in that
    // order: a caller that lists the same bodies at the same places again (most steps: no body
    // made, destroyed or moved) can compare its states with these and hand over only the few that
    // differ, through StepChanged.
    struct Held {
        // Box2D's own values after the latest step (and after every call that changed them):
        // position, linear velocity, damping, gravity factor.
        float X = 0.0f, Y = 0.0f;
        float VelocityX = 0.0f, VelocityY = 0.0f;
        float Damping = 0.0f, Gravity = 0.0f;
        uint32_t InverseMassBits = 0;  // the inverse mass last pushed, to notice a change
        MotionType Motion = MotionType::Static;
        bool Placed = false;    // a body exists for this place
        bool Reported = false;  // one error line per stretch of bad state
        // The rotation last handed in is the identity, and the body's angle is its angle: the
        // usual case, compared here; any other rotation is compared by the world itself.
        bool Upright = false;
        BodyEntity Entity;
        const Collider* Shape = nullptr;
        const void* Body = nullptr;  // Box2D's body, for asking for its memory ahead of a push

        enum class Fit : uint8_t {
            Same,     // handing the state over would call nothing of Box2D's
            Changed,  // it might (the world compares it in full)
            Other,    // another body, or none placed here: only a whole listing (Step) will do
        };
        Fit Compare(const BodyState& s) const {
            if (s.Entity != Entity || s.Shape != Shape || !Placed || !Shape) return Fit::Other;
            return !Reported && Upright && Holds(s) ? Fit::Same : Fit::Changed;
        }
        // The same kind, inverse mass, position, identity rotation, velocity, damping and
        // gravity factor as the body has (all finite, since Box2D only ever got finite values).
        // Asks for the part of the body a push reads and writes: its kind, flags, transform and
        // velocity.
        void PrefetchBody() const {
            PrefetchForWrite(Body);
            PrefetchForWrite(static_cast<const char*>(Body) + 72);
        }
        bool Holds(const BodyState& s) const {
            const MotionType motion = s.Motion();
            if (motion != Motion || std::bit_cast<uint32_t>(s.InverseMass) != InverseMassBits) return false;
            if (s.Position.x != X || s.Position.y != Y) return false;
            if (std::bit_cast<std::array<uint32_t, 4>>(s.Rotation) != kUpright) return false;
            if (motion == MotionType::Static) return true;
            return s.LinearVelocity.x == VelocityX && s.LinearVelocity.y == VelocityY && s.LinearDamping == Damping &&
                   s.GravityFactor == Gravity;
        }
        static constexpr std::array<uint32_t, 4> kUpright = std::bit_cast<std::array<uint32_t, 4>>(engine::quaternion{});
    };
    std::span<const Held> Listing() const;
    // Where the step's results for one place go: position x, y and linear velocity x, y (two
    // floats each) of a dynamic or kinematic body; null for a static one.
    struct Result {
        float* Position = nullptr;
        float* Velocity = nullptr;
    };
    // The step Step(states) would make when `states` lists the bodies of Listing() at the same
    // places and every place compares Same but `places` (ascending), whose states are `changed`.
    // Afterwards Listing() has each body's position and velocity, also written to `results` (one
    // per place, or none). A place whose body is not the listed one is left out with an error line.
    void StepChanged(std::span<const uint32_t> places, std::span<const BodyState> changed,
                     std::span<const Result> results);
    // Where the body of `entity` is listed in Listing(), or kNotListed (also when the world cannot
    // tell: a listing whose entity indices were too large for its table by index).
    static constexpr uint32_t kNotListed = ~uint32_t{0};
    uint32_t PlaceOf(BodyEntity entity) const;
    // The step Step(states) would make when `states` lists bodies of Listing(), each placed, in
    // any order, at most once, and new bodies, while every other body of Listing() is gone: the new
    // listing's place i holds the body of Listing()'s place from[i], or, where from[i] is
    // kNotListed, a new body. The states of the new bodies, and of listed bodies whose collider was
    // swapped, are given whole (`whole`, at the new places `wholePlaces`); the others compare as in
    // StepChanged (`places` are new places). The bodies gone are destroyed, the new ones made and
    // the swapped colliders attached as Step does it; then it is StepChanged over the new listing.
    // Most listings that change do so this way: a body destroyed, the rows of a table moved to fill
    // its row, a body made. False, with nothing done, when `from` is not such a listing.
    bool StepRelisted(std::span<const uint32_t> from, std::span<const uint32_t> places,
                      std::span<const BodyState> changed, std::span<const uint32_t> wholePlaces,
                      std::span<const BodyState> whole, std::span<const Result> results);

    int32_t BodyCount() const;

    // Box2D's own part of the steps so far: the time inside its Step alone (our gathering, diffing
    // and grid rebuild around it excluded), summed with Box2D's own split of it. What the adapter
    // costs is a caller's time for the steps less this.
    struct Box2DTime {
        uint64_t Steps = 0;
        double StepMs = 0.0;        // measured around Box2D's Step
        // Box2D's own timers (whole microseconds each): the contact update (narrow phase), the
        // solve (islands, then the broad phase), and the broad phase's part of the solve.
        double CollideMs = 0.0;
        double SolveMs = 0.0;
        double BroadPhaseMs = 0.0;
    };
    const Box2DTime& OwnStepTime() const;
    // The adapter's own part of the steps through StepChanged so far (StepRelisted's included),
    // around Box2D's Step: handing over the changed states, reading every body back (into the
    // places, the results and the grid's staging), and the grid's deal.
    struct AdapterTime {
        double PushMs = 0.0;
        double ReadBackMs = 0.0;
        double GridMs = 0.0;
    };
    const AdapterTime& OwnAdapterTime() const;

    // What Box2D holds after the latest step, for reports on how a long-lived world differs from a
    // fresh one.
    struct Box2DFacts {
        int32_t Bodies = 0;
        int32_t Contacts = 0;          // pairs whose fattened bounds overlap
        int32_t TouchingContacts = 0;  // of those, the ones whose shapes touch
        int32_t Proxies = 0;
        int32_t TreeHeight = 0;
        int32_t TreeBalance = 0;
        float TreeQuality = 0.0f;      // summed node area over root area: lower is better
    };
    Box2DFacts Facts() const;
    // The same of any Box2D world (a benchmark's bare copy).
    static Box2DFacts FactsOf(const b2World& world);

    // Queries. Each clears `hits`, fills it and returns whether anything was found. They are const
    // and safe to run from several jobs at once (but not during Step); with a list that already
    // has the capacity they allocate nothing.

    // Colliders that pass `filter` and lie within `radius` of `center`, by distance, then index.
    bool OverlapSphere(engine::float3 center, float radius, const CollisionFilter& filter,
                       std::vector<DistanceHit>& hits) const;
    // The same overlap without a list or an order: every hit is handed to `visitor` in no particular
    // order, a few dozen at a time (one call per hit would cost more than many a caller's own
    // work on it). For callers that reduce the hits to one under an order of their own (the nearest
    // by distance, then index), which then costs no sort.
    class OverlapVisitor {
    public:
        virtual void Visit(std::span<const DistanceHit> hits) = 0;

    protected:
        ~OverlapVisitor() = default;
    };
    void VisitOverlaps(engine::float3 center, float radius, const CollisionFilter& filter, OverlapVisitor& visitor) const;

    // Box2D's exact fixture ray cast. A ray that starts inside a collider does not hit it.
    bool CastRay(const RaycastInput& input, CastHit& closest) const;                 // first by fraction, then index
    bool CastRay(const RaycastInput& input, std::vector<CastHit>& hits) const;       // by fraction, then index
    // Every collider the sphere touches on its way, at the first touching fraction (0 when it
    // touches already at the start), by fraction, then index.
    bool CastSphere(const SphereCastInput& input, std::vector<CastHit>& hits) const;

private:
    struct Impl;
    std::unique_ptr<Impl> Impl_;
};

}  // namespace platform::physics
