// A booted battle with a few bullet rows and the hero as their shooter. Bullets are requested on
// the global queue before a frame; the factory builds them in that frame.
#pragma once

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletProperties.h"
#include "platform/ecs/Transforms.h"
#include "tests/battle/Global/WriterBattle.h"

namespace battle::test {

struct BulletBattle : WriterBattle {
    // 1 flies at 5 for ever, 2 at 5 for 0.05 s without bounce, 3 the same with one bounce,
    // 4 stands still.
    BulletBattle() {
        app::TableDatabase::SetHotTableText("Bullet",
                                            "id\tResourceId\tScale\tVelocity\tContTime\tBounceCount\tHitForce\n"
                                            "1\t3\t1\t5\t0\t0\t2\n"
                                            "2\t3\t1\t5\t0.05\t0\t2\n"
                                            "3\t3\t1\t5\t0.05\t1\t2\n"
                                            "4\t3\t1\t0\t0\t0\t2\n");
        Boot();
        MakeCreature(Hero, app::ECreatureType::Character);
    }

    float Dt() { return World().Time().DeltaTime; }

    // Requests one bullet, runs the frame that builds it and returns it.
    platform::ecs::Entity Shoot(int32_t bulletId, platform::engine::float3 at = {1, 2, 0},
                                platform::engine::float3 direction = {0, 1, 0}) {
        BulletCreateBuffer r;
        r.BulletId = bulletId;
        r.ParentCreature = Hero;
        r.ShootPos = at;
        r.Direction = direction;
        return Shoot(r);
    }
    // The request as given, served in the next frame; the bullet it made.
    platform::ecs::Entity Shoot(const BulletCreateBuffer& r) {
        Global().BulletCreateBuffer.Add(r);
        Frames(1);
        platform::ecs::Entity made;
        World().Query<const BulletProperties>().ForEach(
            [&](platform::ecs::Entity e, const BulletProperties&) { made = e; });
        return made;
    }

    BulletProperties& Props(platform::ecs::Entity e) { return World().GetComponent<BulletProperties>(e); }
    platform::engine::float3 Pos(platform::ecs::Entity e) {
        return World().GetComponent<platform::ecs::EntityTransform>(e).Position;
    }
    bool Bombing(platform::ecs::Entity e) { return World().IsComponentEnabled<BulletBombTag>(e); }
    bool Finished(platform::ecs::Entity e) { return World().IsComponentEnabled<BulletDestroyTag>(e); }
};

}  // namespace battle::test
