#include <gtest/gtest.h>

#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Cache/SharedColliders.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/engine/EngineLog.h"
#include "platform/physics/BodyComponents.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

struct HitBattle : test::BulletBattle {
    SharedColliders Colliders = BuildSharedColliders();

    Entity Monster(float3 at) {
        const Entity e = Creature();
        auto& w = World();
        w.GetComponent<CreatureProperties>(e).AtkValue.Team = ETeamId::Monster;
        w.GetComponent<platform::ecs::EntityTransform>(e).Position = at;
        w.AddComponent(e, platform::physics::BodyCollider{Colliders.Sphere_Creature});
        w.AddBuffer<DamageBuffer>(e);
        platform::ecs::CommandBuffer ecb(w);
        PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Kinematic, ecb, 1, 0);
        ecb.Playback();
        return e;
    }
    Entity HeroShot(int32_t bulletId, float3 at, float3 direction) {
        BulletCreateBuffer r;
        r.BulletId = bulletId;
        r.ParentCreature = Hero;
        r.ShootPos = at;
        r.Direction = direction;
        r.AtkValue.Atk = 10;
        r.AtkValue.Team = ETeamId::Player;
        Global().BulletCreateBuffer.Add(r);
        Frames(1);
        Entity made;
        World().Query<const BulletProperties>().ForEach([&](Entity e, const BulletProperties&) { made = e; });
        return made;
    }
    bool HitList(Entity bullet, Entity creature) {
        auto hits = World().GetBuffer<BulletHitCreature>(bullet);
        for (int32_t i = 0; i < hits.Length(); ++i)
            if (hits[i].Value == creature) return true;
        return false;
    }
};

TEST(BulletHitSystemTest, AForcedTargetIsHitAtOnceAndTheBulletExplodes) {
    platform::engine::LogCapture log;
    HitBattle b;
    const Entity target = b.Monster({30, 0, 0});
    b.Frames(1);
    BulletCreateBuffer r;
    r.BulletId = 1;
    r.ParentCreature = b.Hero;
    r.ShootPos = {0, 0, 0};
    r.Direction = {0, 1, 0};
    r.AtkValue.Team = ETeamId::Player;
    r.ForceHitCreature = target;
    b.Global().BulletCreateBuffer.Add(r);
    b.Frames(1);
    Entity bullet;
    b.World().Query<const BulletProperties>().ForEach([&](Entity e, const BulletProperties&) { bullet = e; });
    ASSERT_FALSE(bullet.IsNull());
    if (!b.Bombing(bullet)) b.Frames(1);
    EXPECT_TRUE(b.Bombing(bullet));
    EXPECT_TRUE(b.HitList(bullet, target));
}

}  // namespace
