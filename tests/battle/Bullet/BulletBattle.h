// A booted battle with a few bullet rows, the physics step and the hero as their shooter. Bullets
// are requested on the global queue before a frame; the factory builds them in that frame. A
// probe in the bullet group's last slot (after the explosion step, before the creatures take
// their hits) records what the bullet systems left for others in that frame.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Bullet/BulletBehaviourActionSystem.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletDestroyTag.h"
#include "battle/Bullet/BulletHitCreature.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Cache/SharedColliders.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/ecs/Transforms.h"
#include "platform/physics/PhysicsStepSystem.h"
#include "tests/battle/Global/WriterBattle.h"

namespace battle::test {

class BulletProbe : public platform::ecs::SystemBase {
public:
    explicit BulletProbe(std::string name) : SystemBase(std::move(name)) {}
    std::function<void()> Each;
    platform::ecs::SystemBase* Slot = nullptr;  // the slot's own system, run before the probe

protected:
    void OnUpdate() override {
        if (Slot) Slot->Update();
        if (Each) Each();
    }
};

// 1 flies at 5 for ever, 2 at 5 for 0.05 s without bounce, 3 the same with one bounce,
// 4 stands still.
inline constexpr std::string_view kBulletRows =
    "id\tResourceId\tScale\tVelocity\tContTime\tBounceCount\tHitForce\n"
    "1\t3\t1\t5\t0\t0\t2\n"
    "2\t3\t1\t5\t0.05\t0\t2\n"
    "3\t3\t1\t5\t0.05\t1\t2\n"
    "4\t3\t1\t0\t0\t0\t2\n";

struct BulletBattle : WriterBattle {
    using Entity = platform::ecs::Entity;
    using float3 = platform::engine::float3;
    static constexpr std::string_view ProbeSlot = "BulletBehaviourActionSystem";

    struct Damage {
        int32_t Frame;
        Entity Target;
        DamageBuffer Entry;
    };
    struct Trigger {
        int32_t Frame;
        SkillTriggerData Data;
    };
    struct SkillEnd {
        int32_t Frame;
        SkillEndBuffer Entry;
    };

    SharedColliders Colliders = BuildSharedColliders();
    BulletProbe* Probe = nullptr;
    Entity HeroSkill;
    int32_t FrameNumber = 0;  // frames run by the probe so far
    std::vector<Damage> Damages;
    std::vector<Trigger> HeroTriggers;
    std::vector<SkillEnd> SkillEnds;

    // `behaviours` replaces the behaviour rule table; `realActions` runs the real action step in
    // the probe's slot, just before the probe.
    explicit BulletBattle(std::string_view rows = kBulletRows, std::string_view behaviours = {},
                          bool realActions = false)
        : WriterBattle([](platform::ecs::World& w, std::string_view name) -> platform::ecs::SystemBase* {
              if (name != ProbeSlot) return nullptr;
              return &w.CreateSystem<BulletProbe>(std::string(name));
          }) {
        app::TableDatabase::SetHotTableText("Bullet", std::string(rows));
        if (!behaviours.empty()) app::TableDatabase::SetHotTableText("BulletBehaviour", std::string(behaviours));
        W.Runner.Steps().FixedStep->Add(World().CreateSystem<platform::physics::PhysicsStepSystem>());
        Probe = static_cast<BulletProbe*>(W.Frame->Find(ProbeSlot));
        Probe->Each = [this] { Record(); };
        if (realActions) Probe->Slot = &World().CreateSystem<BulletBehaviourActionSystem>();
        Boot();
        MakeCreature(Hero, app::ECreatureType::Character);
        auto& w = World();
        w.GetComponent<CreatureProperties>(Hero).AtkValue.Team = ETeamId::Player;
        HeroSkill = w.CreateEntity(SkillTag{1}, SkillProperties{});
        w.AddBuffer<SkillTriggerData>(HeroSkill);
        w.AddBuffer<SkillEndBuffer>(HeroSkill);
        w.SetBufferEnabled<SkillEndBuffer>(HeroSkill, false);
        w.GetBuffer<SkillEntities>(Hero).Add({HeroSkill});
    }

    void Record() {
        ++FrameNumber;
        auto& w = World();
        w.Query<platform::ecs::Buffer<DamageBuffer>>().ForEach(
            [&](Entity e, platform::ecs::DynamicBuffer<DamageBuffer> hits) {
                for (int32_t i = 0; i < hits.Length(); ++i) Damages.push_back({FrameNumber, e, hits[i]});
            });
        if (!w.Exists(HeroSkill)) return;
        auto triggers = w.GetBuffer<SkillTriggerData>(HeroSkill);
        for (int32_t i = 0; i < triggers.Length(); ++i) HeroTriggers.push_back({FrameNumber, triggers[i]});
        triggers.Clear();
        auto ends = w.GetBuffer<SkillEndBuffer>(HeroSkill);
        for (int32_t i = 0; i < ends.Length(); ++i) SkillEnds.push_back({FrameNumber, ends[i]});
        ends.Clear();
        w.SetBufferEnabled<SkillEndBuffer>(HeroSkill, false);
    }
    std::vector<Damage> DamagesOn(Entity target) const {
        std::vector<Damage> out;
        for (const Damage& d : Damages)
            if (d.Target == target) out.push_back(d);
        return out;
    }
    int32_t TriggerCount(app::ESkillTrigger type) const {
        int32_t n = 0;
        for (const Trigger& t : HeroTriggers) n += t.Data.Type == type ? 1 : 0;
        return n;
    }

    float Dt() { return World().Time().DeltaTime; }

    // A creature as the creature set-up makes it, with `hp` hit points and a body that stays where
    // it is put (unless hits push it): a monster of the monster layer, or a character of the
    // character layer.
    Entity Body(float3 at, ETeamId team, int32_t hp = 1000) {
        auto& w = World();
        const bool character = team == ETeamId::Player;
        const Entity e = w.CreateEntity();
        platform::ecs::CommandBuffer cb(w);
        CreatureHelper::InitAsCreature(character ? app::ECreatureType::Character : app::ECreatureType::Small,
                                       app::EElement::None, 77, team, app::FightProps{}, hp, cb, e, 10, 0, 1.5f, 0, 1,
                                       1, Entity::Null(), 0, 1, app::ECollisionType::Dynamic_All);
        cb.AddComponent(e, platform::ecs::EntityTransform{at, {}, 1});
        cb.AddComponent(e, platform::ecs::WorldMatrix{});
        cb.AddComponent(e, platform::physics::BodyCollider{character ? Colliders.PlayerCollider
                                                                       : Colliders.Sphere_Creature});
        PhysicsHelper::CreatePhysicsBody(e, platform::physics::MotionType::Kinematic, cb, 1, 0);
        cb.Playback();
        return e;
    }
    Entity Monster(float3 at, int32_t hp = 1000) { return Body(at, ETeamId::Monster, hp); }

    // A request for one of the hero's bullets.
    BulletCreateBuffer Request(int32_t bulletId, float3 at = {1, 2, 0}, float3 direction = {0, 1, 0}) const {
        BulletCreateBuffer r;
        r.BulletId = bulletId;
        r.ParentCreature = Hero;
        r.ShootPos = at;
        r.Direction = direction;
        return r;
    }
    // Requests one bullet, runs the frame that builds it and returns it.
    Entity Shoot(int32_t bulletId, float3 at = {1, 2, 0}, float3 direction = {0, 1, 0}) {
        return Shoot(Request(bulletId, at, direction));
    }
    // A hero-team bullet with attack 10.
    Entity HeroShot(int32_t bulletId, float3 at, float3 direction = {0, 1, 0}) {
        BulletCreateBuffer r = Request(bulletId, at, direction);
        r.AtkValue.Atk = 10;
        r.AtkValue.Team = ETeamId::Player;
        return Shoot(r);
    }
    // The request as given, served in the next frame; the newest bullet.
    Entity Shoot(const BulletCreateBuffer& r) {
        std::vector<Entity> before;
        World().Query<const BulletProperties>().ToEntityArray(before);
        Global().BulletCreateBuffer.Add(r);
        Frames(1);
        Entity made;
        World().Query<const BulletProperties>().ForEach([&](Entity e, const BulletProperties&) {
            for (const Entity old : before)
                if (old == e) return;
            made = e;
        });
        return made;
    }

    BulletProperties& Props(Entity e) { return World().GetComponent<BulletProperties>(e); }
    float3 Pos(Entity e) { return World().GetComponent<platform::ecs::EntityTransform>(e).Position; }
    bool Bombing(Entity e) { return World().IsComponentEnabled<BulletBombTag>(e); }
    bool Finished(Entity e) { return World().IsComponentEnabled<BulletDestroyTag>(e); }
    bool OnHitList(Entity bullet, Entity creature) {
        auto hits = World().GetBuffer<BulletHitCreature>(bullet);
        for (int32_t i = 0; i < hits.Length(); ++i)
            if (hits[i].Value == creature) return true;
        return false;
    }
    int32_t Hp(Entity creature) { return World().GetComponent<CreatureProperties>(creature).CurHp; }
};

}  // namespace battle::test
