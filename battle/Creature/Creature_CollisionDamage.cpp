#include "battle/Creature/Creature_CollisionDamage.h"

#include <cmath>

#include "app/Game/BuffType.h"
#include "app/Game/EHitRule.h"
#include "battle/Buff/EBuffFrom.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/IdList.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using app::BuffType;
using platform::ecs::EntityTransform;
using platform::engine::float3;

namespace {

// The unit vector from one position to the other; zero where they coincide (or the distance is
// not a number), so a hit never carries a NaN direction.
float3 Toward(float3 from, float3 to) { return NormalizeOrZero(to - from); }

// Each worker's candidate list, kept between frames so a frame allocates nothing.
std::vector<platform::ecs::Entity>& Candidates() {
    thread_local std::vector<platform::ecs::Entity> list;
    return list;
}

}  // namespace

struct Creature_CollisionDamage::Job {
    Entity Global;
    Entity Cache;
    const platform::physics::PhysicsWorld* Physics;
    const std::vector<Entity>& Heroes;
    const Creature_CollisionDamage& S;
    platform::ecs::CommandBuffer::ParallelWriter Writer;

    void Execute(Entity attacker, int32_t key, const CollisionDamage& own, app::RandomSeed& random) {
        if (S.Dead_.IsEnabled(attacker) || S.Frozen_.IsEnabled(attacker) || S.Born_.IsEnabled(attacker)) return;
        const CreatureProperties* props = S.Rules_.Creatures.TryGet(attacker);
        const EntityTransform* at = S.Rules_.Transforms.TryGet(attacker);
        if (!props || !at) return;
        if (BuffHelper::GetHasBuff(attacker, BuffType::DisableCollisionDamage, 0, S.Rules_)) return;

        if (own.Interval > 0)
            Pass(attacker, key, *props, *at, random, {own.DamageCalc, own.Factor, own.Interval, own.Range, own.SoundId});
        const auto buffs = S.Rules_.BuffLists.TryGet(attacker);
        if (!buffs.IsCreated()) return;
        for (int32_t i = 0; i < buffs.Length(); ++i) {
            const Entity buff = buffs[i].Value;
            if (!BuffHelper::CheckBuffTag(BuffType::GenerateCollisionDamage, attacker, buff, false, 0, S.Rules_))
                continue;
            const BuffGenerateCollisionDamage* b = S.BuffAttacks_.TryGet(buff);
            if (!b || !S.BuffAttacks_.IsEnabled(buff)) continue;
            Pass(attacker, key, *props, *at, random, {b->DamageCalc, b->Factor, b->Interval, b->Range, b->SoundId});
        }
    }

    void Pass(Entity attacker, int32_t key, const CreatureProperties& props, const EntityTransform& at,
              app::RandomSeed& random, const ContactAttack& attack) {
        const float radius = at.Scale * attack.Range;
        std::vector<Entity>& candidates = Candidates();
        candidates.clear();
        if (props.AtkValue.Team != ETeamId::Monster) {
            if (Physics)
                PhysicsHelper::OverlapEnemies(attacker, *Physics, at.Position, radius, S.Creatures_, S.Dead_,
                                              props.AtkValue.Team, app::EHitRule::Enemy, candidates);
        } else {
            for (const Entity hero : Heroes) {
                const EntityTransform* ht = S.Rules_.Transforms.TryGet(hero);
                if (!ht) continue;
                const float scale =
                    BuffHelper::GetBuffAddFactor(hero, BuffType::CreatureScale, 0, 0, 0, false, S.Rules_);
                const float r = BuffHelper::CalcFactor(radius, 0.5f * scale);
                if (Length(ht->Position - at.Position) < r) candidates.push_back(hero);
            }
        }
        for (const Entity target : candidates) Hit(attacker, key, props, at, random, attack, target);
    }

    void Hit(Entity attacker, int32_t key, const CreatureProperties& props, const EntityTransform& at,
             app::RandomSeed& random, const ContactAttack& attack, Entity target) {
        const EntityTransform* tt = S.Rules_.Transforms.TryGet(target);
        if (!tt || S.Cooling_.IsEnabled(target)) return;
        Writer.SetComponent(key, target, CollisionDamageCdTag{attack.Interval});
        Writer.SetComponentEnabled<CollisionDamageCdTag>(key, target, true);

        DamageBuffer hit{};
        hit.From = EDamageFrom::Collision;
        hit.FromParam = 0;
        hit.DamageCalc = attack.Calc;
        hit.DamageFactor = attack.Factor;
        hit.SourceAtk = props.AtkValue.Atk;
        hit.Crit = props.AtkValue.Crit;
        hit.CritDamage = props.AtkValue.CritDamage;
        hit.Attacker = attacker;
        hit.RepelForward = Toward(at.Position, tt->Position);
        hit.HitSoundId = attack.Sound;
        Writer.AppendToBuffer(key, target, hit);
        Writer.SetBufferEnabled<DamageBuffer>(key, target, true);

        const RuleWriter rules(Writer, key);
        if (const MonsterProperties* monster = S.Rules_.Monsters.TryGet(attacker)) {
            MonsterConfig row;
            if (CacheHelper::GetMonsterConfig(monster->Id, Cache, S.Cache_, row) && row.AttachBuffId >= 1)
                BuffHelper::AppendCreateBuffData(Global, row.AttachBuffId, target, attacker, 0, EBuffFrom::Collision,
                                                 row.Id, rules);
        }
        IdList append;
        BuffHelper::GetAppendBuffList(attacker, BuffType::AppendBuffToCollision, 0, 0, S.Rules_, append);
        if (append.IsEmpty()) return;
        const uint32_t index = random.NextIndex(static_cast<uint32_t>(append.Length()));
        BuffHelper::AppendCreateBuffData(Global, append[index], target, attacker, 0, EBuffFrom::Collision, 0, rules);
    }
};

void Creature_CollisionDamage::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Attackers_ = w.Query<const CollisionDamage, app::RandomSeed>();
    HeroQuery_ = w.Query<const PlayerProperties>();
    Rules_ = RuleLookups(w);
    Creatures_ = w.Lookup<CreatureTag>();
    Dead_ = w.Lookup<InDeadTag>();
    Frozen_ = w.Lookup<InFreezeTag>();
    Born_ = w.Lookup<InBornTag>();
    Cooling_ = w.Lookup<CollisionDamageCdTag>();
    BuffAttacks_ = w.Lookup<BuffGenerateCollisionDamage>();
    Cache_ = w.Lookup<CacheProperties>();
}

void Creature_CollisionDamage::Run(GlobalAspect& global) {
    auto& w = GetWorld();
    Heroes_.clear();
    HeroQuery_.ForEach([&](Entity e, const PlayerProperties&) { Heroes_.push_back(e); });
    Job job{global.Entity, w.GetSingletonEntity<CacheProperties>(),
                  w.GetResource<platform::physics::PhysicsWorld>(), Heroes_, *this, Commands().AsParallelWriter()};
    Attackers_.ParallelForEach([&](Entity e, int32_t key, const CollisionDamage& own, app::RandomSeed& random) {
        job.Execute(e, key, own, random);
    });
}

}  // namespace battle
