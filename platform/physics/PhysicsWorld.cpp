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

    // What Box2D holds for a body, kept beside the record: a step compares the entity's state
    // with this instead of reading the body, which the rest of the frame has long pushed out of
    // the cache. It equals the body's own values at every push (re-read after every call that may
    // change them), so the same setters are called as comparing with the body would call.
    struct Mirror {
        float X = 0.0f, Y = 0.0f, Angle = 0.0f;
        float VelocityX = 0.0f, VelocityY = 0.0f;
        float Damping = 0.0f, Gravity = 0.0f;
    };

    struct Record {
        BodyEntity Entity;
        b2Body* Body = nullptr;  // null while the entity's state cannot be placed in the world
        ColliderRef Shape;
        MotionType Motion = MotionType::Static;
        uint32_t InverseMassBits = 0;  // the inverse mass last pushed, to notice a change
        uint32_t Slot = 0;             // its state's position in this step's span; kUnlisted: gone
        bool StateReported = false;    // one error line per stretch of bad state
        Mirror Is;
        // The rotation last handed in and its angle about z, so that an unchanged rotation costs
        // no arc tangent.
        std::array<uint32_t, 4> RotationBits{};
        float RotationAngle = 0.0f;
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
    std::vector<Listing> Listed;
    uint32_t Stamp = 0;
    std::vector<uint32_t> Order;  // this step's states by entity index, when listed by sorting
    std::vector<uint32_t> Fresh;  // states of entities without a record, by entity index
    std::vector<uint32_t> Changed;    // records whose body this step's states change
    std::vector<uint32_t> Recovered;  // unchanged records that had reported a bad state
    BodyGrid Grid;                // what the overlaps search: the bodies as the latest step left them
    Box2DTime Own;

    Impl() {
        World.SetContactFilter(&Filter);
        World.SetAllowSleeping(false);
        // Time of impact rescans the whole contact list per event in Box2D 2.4.1; a crowd pressed
        // against the hero makes that the dominant cost. Nothing relies on it: fast things cast.
        World.SetContinuousPhysics(false);
    }

    bool Match(std::span<const BodyState> states);
    bool MatchAsBefore(std::span<const BodyState> states);
    void FindChanged(std::span<const BodyState> states);
    bool MatchDense(std::span<const BodyState> states);
    void MatchSorted(std::span<const BodyState> states);
    void DestroyGone();
    void CreateAndRebuild(std::span<const BodyState> states);
    void Rebuild(Record& rec, const BodyState& s);
    // True when pushing the state would call nothing of Box2D's: the same kind, inverse mass,
    // pose, velocity, damping and gravity factor as the body has (all finite, since Box2D only
    // ever got finite values). Most bodies of a frame; Push would decide the same, slower.
    static bool Unchanged(const Record& rec, const BodyState& s) {
        const Mirror& is = rec.Is;
        const MotionType motion = s.Motion();
        if (motion != rec.Motion || std::bit_cast<uint32_t>(s.InverseMass) != rec.InverseMassBits) return false;
        if (s.Position.x != is.X || s.Position.y != is.Y) return false;
        if (std::bit_cast<std::array<uint32_t, 4>>(s.Rotation) != rec.RotationBits || rec.RotationAngle != is.Angle)
            return false;
        if (motion == MotionType::Static) return true;
        return s.LinearVelocity.x == is.VelocityX && s.LinearVelocity.y == is.VelocityY &&
               s.LinearDamping == is.Damping && s.GravityFactor == is.Gravity;
    }
    void Push(Record& rec, const BodyState& s);
    float AngleOf(Record& rec, engine::quaternion rotation);
    void Create(Record& rec, const BodyState& s);
    void Attach(Record& rec, const Collider& shape);
    void SetMass(Record& rec, const BodyState& s);
    void ReadMirror(Record& rec);
    void ReportState(Record& rec, const char* what);
};

// Each record learns its state's slot (kUnlisted when its entity is not listed, or listed with
// another version), and Fresh the listed entities that have no record, by entity index. Of states
// sharing an index only the first counts.
bool PhysicsWorld::Impl::Match(std::span<const BodyState> states) {
    Fresh.clear();
    if (MatchAsBefore(states)) return true;
    if (!MatchDense(states)) MatchSorted(states);
    return false;
}

// The steady frame: the same bodies in the same order as the step before (no entity with a body
// made, destroyed or moved to another table), so each record finds its state where it was, with
// the same collider. True when every listed state is accounted for that way (the records'
// entities are distinct, so no state is taken twice and none is left for a new body). On the way
// it finds the bodies the states change (see FindChanged), which is all that is left to do then.
bool PhysicsWorld::Impl::MatchAsBefore(std::span<const BodyState> states) {
    Changed.clear();
    Recovered.clear();
    size_t listed = 0;
    for (const BodyState& s : states) listed += s.Shape != nullptr;
    if (listed != Records.size()) return false;
    for (uint32_t i = 0; i < Records.size(); ++i) {
        const Record& rec = Records[i];
        if (rec.Slot >= states.size()) return false;
        const BodyState& s = states[rec.Slot];
        if (s.Entity != rec.Entity || s.Shape != rec.Shape.get() || !rec.Body) return false;
        if (!Unchanged(rec, s)) {
            __builtin_prefetch(rec.Body, 1);
            Changed.push_back(i);
        } else if (rec.StateReported) {
            Recovered.push_back(i);
        }
    }
    for (uint32_t i : Recovered) Records[i].StateReported = false;
    return true;
}

// The few bodies the battle changed are found first and their memory asked for together; they
// are then pushed in ascending entity order, as every other change is made.
void PhysicsWorld::Impl::FindChanged(std::span<const BodyState> states) {
    Changed.clear();
    for (uint32_t i = 0; i < Records.size(); ++i) {
        Record& rec = Records[i];
        if (!rec.Body) continue;
        if (Unchanged(rec, states[rec.Slot])) {
            rec.StateReported = false;
            continue;
        }
        __builtin_prefetch(rec.Body, 1);
        Changed.push_back(i);
    }
}

// The usual case: entity indices are small and dense (they are slots of the entity table), so a
// table by index finds each state without sorting the states, whatever order they come in.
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
    auto keepUpTo = [&](int32_t index) {
        for (; i < Records.size() && Records[i].Entity.Index < index; ++i) {
            if (Records[i].Slot == kUnlisted) continue;
            Next.push_back(std::move(Records[i]));
            Rebuild(Next.back(), states[Next.back().Slot]);
        }
    };
    for (uint32_t slot : Fresh) {
        const BodyState& s = states[slot];
        keepUpTo(s.Entity.Index);
        // A record of the same index is an older version, gone: skipped.
        if (i < Records.size() && Records[i].Entity.Index == s.Entity.Index) ++i;
        Next.push_back(Record{});
        Record& rec = Next.back();
        rec.Entity = s.Entity;
        rec.Slot = slot;
        Create(rec, s);
    }
    keepUpTo(std::numeric_limits<int32_t>::max());
    for (; i < Records.size(); ++i)
        if (Records[i].Slot != kUnlisted) {
            Next.push_back(std::move(Records[i]));
            Rebuild(Next.back(), states[Next.back().Slot]);
        }
    std::swap(Records, Next);
    Next.clear();
}

// A listed record: a body for one that could not be placed before, new fixtures for a swapped
// collider.
void PhysicsWorld::Impl::Rebuild(Record& rec, const BodyState& s) {
    if (!rec.Body) {
        Create(rec, s);
    } else if (rec.Shape.get() != s.Shape) {
        rec.Body->DestroyFixture(rec.Body->GetFixtureList());
        Attach(rec, *s.Shape);
        // Box2D reset the mass when the fixture went.
        if (rec.Motion == MotionType::Dynamic) SetMass(rec, s);
        ReadMirror(rec);
    }
}

void PhysicsWorld::Impl::ReadMirror(Record& rec) {
    const b2Body& b = *rec.Body;
    rec.Is = {b.GetPosition().x, b.GetPosition().y, b.GetAngle(), b.GetLinearVelocity().x, b.GetLinearVelocity().y,
              b.GetLinearDamping(), b.GetGravityScale()};
}

float PhysicsWorld::Impl::AngleOf(Record& rec, engine::quaternion rotation) {
    const std::array<uint32_t, 4> bits = std::bit_cast<std::array<uint32_t, 4>>(rotation);
    if (bits != rec.RotationBits) {
        rec.RotationBits = bits;
        rec.RotationAngle = AngleAboutZ(rotation);
    }
    return rec.RotationAngle;
}

void PhysicsWorld::Impl::ReportState(Record& rec, const char* what) {
    if (rec.StateReported) return;
    rec.StateReported = true;
    engine::EngineLog::Error(fmt::format("Physics: {} has a non-finite {}; the body keeps its last state", Name(rec.Entity), what));
}

void PhysicsWorld::Impl::Create(Record& rec, const BodyState& s) {
    const float angle = AngleOf(rec, s.Rotation);
    if (!Finite2(s.Position.x, s.Position.y) || !std::isfinite(angle)) {
        ReportState(rec, "position");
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
            ReportState(rec, "velocity");
        if (std::isfinite(s.LinearDamping)) def.linearDamping = s.LinearDamping;
        if (std::isfinite(s.GravityFactor)) def.gravityScale = s.GravityFactor;
    }
    rec.Body = World.CreateBody(&def);
    rec.Motion = motion;
    Attach(rec, *s.Shape);
    if (motion == MotionType::Dynamic) SetMass(rec, s);
    ReadMirror(rec);
}

void PhysicsWorld::Impl::Attach(Record& rec, const Collider& shape) {
    rec.Shape = shape.Ref();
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

void PhysicsWorld::Impl::SetMass(Record& rec, const BodyState& s) {
    rec.InverseMassBits = std::bit_cast<uint32_t>(s.InverseMass);
    float mass = 1.0f / s.InverseMass;
    if (!(std::isfinite(mass) && mass > 0.0f)) {
        engine::EngineLog::Error(fmt::format("Physics: {} has inverse mass {}; it gets mass 1", Name(rec.Entity), s.InverseMass));
        mass = 1.0f;
    }
    b2MassData data;
    data.mass = mass;
    data.center.SetZero();  // the centre of mass is the entity's origin
    data.I = 0.0f;
    rec.Body->SetMassData(&data);
}

void PhysicsWorld::Impl::Push(Record& rec, const BodyState& s) {
    b2Body* body = rec.Body;
    Mirror& is = rec.Is;
    bool ok = true;
    const MotionType motion = s.Motion();
    bool massChanged = std::bit_cast<uint32_t>(s.InverseMass) != rec.InverseMassBits;
    if (motion != rec.Motion) {
        body->SetType(ToBox2D(motion));
        rec.Motion = motion;
        massChanged = true;
        ReadMirror(rec);  // a static body loses its velocity
    }

    const float angle = AngleOf(rec, s.Rotation);
    if (Finite2(s.Position.x, s.Position.y) && std::isfinite(angle)) {
        // Writing the same pose again would make Box2D re-synchronise the broad phase and look
        // for new contacts: a body the battle did not move is left alone.
        if (is.X != s.Position.x || is.Y != s.Position.y || is.Angle != angle) {
            body->SetTransform(b2Vec2(s.Position.x, s.Position.y), angle);
            is.X = s.Position.x;
            is.Y = s.Position.y;
            is.Angle = angle;
        }
    } else {
        ReportState(rec, "position");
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
            ReportState(rec, "velocity");
            ok = false;
        }
        if (std::isfinite(s.LinearDamping)) {
            if (is.Damping != s.LinearDamping) {
                body->SetLinearDamping(s.LinearDamping);
                is.Damping = s.LinearDamping;
            }
        } else {
            ReportState(rec, "damping");
            ok = false;
        }
        if (std::isfinite(s.GravityFactor)) {
            if (is.Gravity != s.GravityFactor) {
                body->SetGravityScale(s.GravityFactor);
                is.Gravity = s.GravityFactor;
            }
        } else {
            ReportState(rec, "gravity factor");
            ok = false;
        }
    }
    if (motion == MotionType::Dynamic && massChanged) {
        SetMass(rec, s);
        ReadMirror(rec);
    }
    if (ok) rec.StateReported = false;
}

PhysicsWorld::PhysicsWorld() : Impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(std::span<BodyState> bodies) {
    Impl& w = *Impl_;
    const bool asBefore = w.Match(bodies);
    if (!asBefore) {
        w.DestroyGone();
        w.CreateAndRebuild(bodies);
        w.FindChanged(bodies);
    }
    for (uint32_t i : w.Changed) w.Push(w.Records[i], bodies[w.Records[i].Slot]);

    const auto begin = std::chrono::steady_clock::now();
    w.World.Step(FixedTimeStep, VelocityIterations, PositionIterations);
    w.Own.StepMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    const b2Profile& profile = w.World.GetProfile();
    ++w.Own.Steps;
    w.Own.CollideMs += profile.collide;
    w.Own.SolveMs += profile.solve;
    w.Own.BroadPhaseMs += profile.broadphase;

    w.Grid.Begin();
    for (Impl::Record& rec : w.Records) {
        if (!rec.Body) continue;
        const b2Transform& xf = rec.Body->GetTransform();
        w.Grid.Add(rec.Entity, *rec.Shape, {xf.p.x, xf.p.y}, {xf.q.c, xf.q.s});
        if (rec.Motion == MotionType::Static) continue;
        BodyState& s = bodies[rec.Slot];
        const b2Vec2& p = rec.Body->GetPosition();
        const b2Vec2& v = rec.Body->GetLinearVelocity();
        s.Position.x = p.x;
        s.Position.y = p.y;
        s.LinearVelocity.x = v.x;
        s.LinearVelocity.y = v.y;
        Impl::Mirror& is = rec.Is;
        is.X = p.x;
        is.Y = p.y;
        is.Angle = rec.Body->GetAngle();
        is.VelocityX = v.x;
        is.VelocityY = v.y;
    }
    w.Grid.Finish();
}

int32_t PhysicsWorld::BodyCount() const { return Impl_->World.GetBodyCount(); }

const PhysicsWorld::Box2DTime& PhysicsWorld::OwnStepTime() const { return Impl_->Own; }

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
    grid.ForEachNear(middle.x, middle.y, reach, [&](const GridBody& b) {
        if (!CanCollide(input.Filter, b.Shape->Filter())) return;
        PlacedShape shape;
        if (b.Shape->Type() == ColliderType::Sphere) {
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
