// The bullets' hit test: a forced target first, then enemy bullet bodies ahead, then creatures in
// the bullet's reach (a sphere cast when it moves, a circle or sector around it when it stands),
// each hit through BulletHelper::HitCreature, with the damage count leading to bounces and the
// explosion. Skipped while paused.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletCollisionTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletRepel.h"
#include "battle/Bullet/BulletRowMemo.h"
#include "battle/Bullet/BulletTriggerBuffer.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/rules/CacheHelper.h"
#include "battle/Creature/DisableBulletHitTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/rules/OwnerMemo.h"
#include "battle/rules/IdList.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "platform/physics/QueryHits.h"

namespace battle {

class BulletHitSystem : public platform::ecs::SystemBase {
public:
    // Whether an owner's hits are banned for one kind of bullet, per owner and bullet id.
    struct OwnerKey {
        platform::ecs::Entity Owner;
        int32_t BulletId = 0;
        bool operator==(const OwnerKey&) const = default;
    };
    using BanMemo = OwnerMemo<OwnerKey, bool>;

    // Query results reused by every visit on one thread of the world's pool, so a frame's hit
    // tests allocate only while the lists first grow. One per thread, made on the main thread when
    // the number of threads changes: a worker's first visit, whenever it comes, finds its lists
    // already there. They start with room for a crowd, so that a thread's rare larger sweep does
    // not grow them one step at a time. On lines of their own, as every thread writes its own.
    struct alignas(64) Scratch {
        static constexpr size_t kRoom = 256;
        Scratch() {
            Casts.reserve(kRoom);
            Overlaps.reserve(kRoom);
        }
        std::vector<platform::physics::CastHit> Casts;
        std::vector<platform::physics::DistanceHit> Overlaps;
        IdList Ids;
    };

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<BulletProperties, platform::ecs::Buffer<BulletHitCreature>, app::RandomSeed,
                               const platform::ecs::EntityTransform>
        Bullets_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
    platform::ecs::ComponentLookup<InDeadTag> Deads_;
    platform::ecs::ComponentLookup<DisableBulletHitTag> HitBans_;
    platform::ecs::ComponentLookup<BulletCollisionTag> Bodies_;
    platform::ecs::EntityQuery<const BulletCollisionTag> AnyBodies_;
    platform::ecs::EntityQuery<const BuffTag> BuffTags_;
    platform::ecs::ComponentLookup<BulletRepel> Repels_;
    platform::ecs::BufferLookup<BulletTriggerBuffer> Triggers_;
    RuleLookups Rules_;
    BulletConfigIndex Rows_;
    BulletRowMemo Row_;
    BanMemo Bans_;
    std::vector<Scratch> Scratch_;
};

}  // namespace battle
