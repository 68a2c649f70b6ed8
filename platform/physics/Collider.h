// A collider: an immutable shape with its filter, shared by reference between every body that uses
// it. Bodies notice a swapped collider by its address, so a collider never changes once made.
#pragma once

#include <memory>

#include "platform/engine/VectorTypes.h"
#include "platform/physics/CollisionFilter.h"

namespace platform::physics {

enum class ColliderType : uint8_t { Sphere, Box };

class Collider;
using ColliderRef = std::shared_ptr<const Collider>;

class Collider : public std::enable_shared_from_this<Collider> {
    struct Key {};

public:
    // Both give null, with an error line, for a size that is negative or not finite. Sizes in z
    // are kept but play no part: the world is the XY plane.
    static ColliderRef CreateSphere(engine::float3 center, float radius, CollisionFilter filter);
    // A box of full size `size`, centred on `center`, aligned with the body's axes.
    static ColliderRef CreateBox(engine::float3 center, engine::float3 size, CollisionFilter filter);

    Collider(Key, ColliderType type, engine::float3 center, float radius, engine::float3 size, CollisionFilter filter)
        : Type_(type), Center_(center), Radius_(radius), Size_(size), Filter_(filter) {}
    Collider(const Collider&) = delete;
    Collider& operator=(const Collider&) = delete;

    ColliderType Type() const { return Type_; }
    engine::float3 Center() const { return Center_; }
    float Radius() const { return Radius_; }            // spheres; 0 for boxes
    engine::float3 Size() const { return Size_; }       // boxes; 0 for spheres
    const CollisionFilter& Filter() const { return Filter_; }
    // The body keeps the collider alive through this; callers hold ColliderRef anyway.
    ColliderRef Ref() const { return shared_from_this(); }

private:
    ColliderType Type_;
    engine::float3 Center_;
    float Radius_;
    engine::float3 Size_;
    CollisionFilter Filter_;
};

}  // namespace platform::physics
