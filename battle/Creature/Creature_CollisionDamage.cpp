#include "battle/Creature/Creature_CollisionDamage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "app/Game/BuffType.h"
#include "app/Game/EHitRule.h"
#include "battle/Buff/EBuffFrom.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/IdList.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using app::BuffType;
using platform::ecs::EntityTransform;
using platform::engine::float3;

namespace {

// The unit vector from one position to the other; zero where they coincide (or the distance is
// not a number), so a hit never carries a NaN direction.
float3 Toward(float3 from, float3 to) { return NormalizeOrZero(to - from); }

// An enemy an overlap found that can take a hit, with what the hit reads of it.
struct Target {
    uint64_t Order;  // distance, then index: the overlap's own order
    platform::ecs::Entity Entity;
    float3 Position;
};

// The overlap's order as one integer: the bits of a non-negative distance order like its value
// (+0 folds a -0 in), then the index, signed.
uint64_t OrderOf(const platform::physics::DistanceHit& hit) {
    return (uint64_t(std::bit_cast<uint32_t>(hit.Distance + 0.0f)) << 32) |
           uint64_t(uint32_t(hit.Entity.Index) ^ 0x80000000u);
}

void SortTargets(std::vector<Target>& targets) {
    const auto before = [](const Target& a, const Target& b) { return a.Order < b.Order; };
    if (targets.size() > 16) {
        std::sort(targets.begin(), targets.end(), before);
        return;
    }
    for (size_t i = 1; i < targets.size(); ++i) {
        const Target t = targets[i];
        size_t j = i;
        for (; j > 0 && before(t, targets[j - 1]); --j) targets[j] = targets[j - 1];
        targets[j] = t;
    }
}

// Each worker's target list, kept between frames so a frame allocates nothing.
std::vector<Target>& Targets() {
    thread_local std::vector<Target> list;
    return list;
}

}  // namespace

struct Creature_CollisionDamage::Job {
    Entity Global;
    Entity Cache;
    const platform::physics::PhysicsWorld* Physics;
    const std::vector<OpenHero>& Heroes;
    const Creature_CollisionDamage& S;
    platform::ecs::CommandBuffer::ParallelWriter Writer;

    // What every hit of one attacker reads of it, found at its first hit.
    struct Extras {
        bool Ready = false;
        const MonsterProperties* Monster = nullptr;
        bool RowFound = false;
        int32_t AttachBuffId = 0;
        int32_t RowId = 0;
        IdList Append;
    };

    // The hits the same enemy overlap would give (every creature of another team that is alive),
    // less those that could take none: targets on cool-down or without a transform. Cheaper than
    // the full list: most crowd members stand on cool-down, so they are dropped before the
    // creature reads and the sort.
    struct OpenEnemies final : platform::physics::PhysicsWorld::OverlapVisitor {
        OpenEnemies(const Creature_CollisionDamage& s, ETeamId team, std::vector<Target>& out)
            : S(s), Team(team), Out(out) {}
        const Creature_CollisionDamage& S;
        ETeamId Team;
        std::vector<Target>& Out;
        void Visit(std::span<const platform::physics::DistanceHit> hits) override {
            for (const platform::physics::DistanceHit& hit : hits) {
                const Entity e{hit.Entity.Index, hit.Entity.Version};
                const platform::ecs::EntityLocation at = S.Cooling_.Locate(e);
                if (S.Cooling_.IsEnabled(at)) continue;
                // The team before the death state: the attacker's own side shares its layer.
                const CreatureTag* tag = S.Creatures_.TryGet(at);
                if (!tag || tag->TeamId == Team || S.Dead_.IsEnabled(at)) continue;
                const EntityTransform* t = S.Rules_.Transforms.TryGet(at);
                if (t) Out.push_back({OrderOf(hit), e, t->Position});
            }
        }
    };

    void Execute(Entity attacker, int32_t key, const CollisionDamage& own, app::RandomSeed& random) {
        const platform::ecs::EntityLocation self = S.Dead_.Locate(attacker);
        const CreatureProperties* props = S.Rules_.Creatures.TryGet(self);
        if (!props) return;
        // A monster reaches the heroes only: with none open to contact, it has nothing to do.
        if (props->AtkValue.Team == ETeamId::Monster && Heroes.empty()) return;
        if (S.Dead_.IsEnabled(self) || S.Frozen_.IsEnabled(self) || S.Born_.IsEnabled(self)) return;
        const EntityTransform* at = S.Rules_.Transforms.TryGet(self);
        if (!at) return;
        const auto buffs = S.Rules_.BuffLists.TryGet(attacker);
        // No contact attack of its own and no buff that could give one: nothing below can happen.
        if (!(own.Interval > 0) && (!buffs.IsCreated() || buffs.Length() == 0)) return;
        if (BuffHelper::GetHasBuff(attacker, BuffType::DisableCollisionDamage, 0, S.Rules_)) return;

        Extras extras;
        if (own.Interval > 0)
            Pass(attacker, key, *props, *at, random, {own.DamageCalc, own.Factor, own.Interval, own.Range, own.SoundId},
                 extras);
        if (!buffs.IsCreated()) return;
        for (int32_t i = 0; i < buffs.Length(); ++i) {
            const Entity buff = buffs[i].Value;
            if (!BuffHelper::CheckBuffTag(BuffType::GenerateCollisionDamage, attacker, buff, false, 0, S.Rules_))
                continue;
            const BuffGenerateCollisionDamage* b = S.BuffAttacks_.TryGet(buff);
            if (!b || !S.BuffAttacks_.IsEnabled(buff)) continue;
            Pass(attacker, key, *props, *at, random, {b->DamageCalc, b->Factor, b->Interval, b->Range, b->SoundId},
                 extras);
        }
    }

    void Pass(Entity attacker, int32_t key, const CreatureProperties& props, const EntityTransform& at,
              app::RandomSeed& random, const ContactAttack& attack, Extras& extras) {
        const float radius = at.Scale * attack.Range;
        if (props.AtkValue.Team != ETeamId::Monster) {
            if (!Physics) return;
            std::vector<Target>& targets = Targets();
            targets.clear();
            OpenEnemies found(S, props.AtkValue.Team, targets);
            Physics->VisitOverlaps(at.Position, radius,
                                   PhysicsLayers::GetFilter(PhysicsHelper::GetLayer(
                                       props.AtkValue.Team, static_cast<int32_t>(app::EHitRule::Enemy))),
                                   found);
            SortTargets(targets);
            for (const Target& t : targets) Hit(attacker, key, props, at, random, attack, t.Entity, t.Position, extras);
            return;
        }
        for (const OpenHero& hero : Heroes) {
            const float r = BuffHelper::CalcFactor(radius, 0.5f * hero.Scale);
            if (Length(hero.Position - at.Position) < r)
                Hit(attacker, key, props, at, random, attack, hero.Hero, hero.Position, extras);
        }
    }

    void Hit(Entity attacker, int32_t key, const CreatureProperties& props, const EntityTransform& at,
             app::RandomSeed& random, const ContactAttack& attack, Entity target, float3 targetPosition,
             Extras& extras) {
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
        hit.RepelForward = Toward(at.Position, targetPosition);
        hit.HitSoundId = attack.Sound;
        Writer.AppendToBuffer(key, target, hit);
        Writer.SetBufferEnabled<DamageBuffer>(key, target, true);

        if (!extras.Ready) {
            extras.Ready = true;
            extras.Monster = S.Rules_.Monsters.TryGet(attacker);
            BuffHelper::GetAppendBuffList(attacker, BuffType::AppendBuffToCollision, 0, 0, S.Rules_, extras.Append);
        }
        const RuleWriter rules(Writer, key);
        if (extras.Monster) {
            // A missing row is asked again at every hit, so each one still reports it.
            if (!extras.RowFound) {
                MonsterConfig row;
                if (CacheHelper::GetMonsterConfig(extras.Monster->Id, Cache, S.Cache_, row)) {
                    extras.RowFound = true;
                    extras.AttachBuffId = row.AttachBuffId;
                    extras.RowId = row.Id;
                }
            }
            if (extras.RowFound && extras.AttachBuffId >= 1)
                BuffHelper::AppendCreateBuffData(Global, extras.AttachBuffId, target, attacker, 0, EBuffFrom::Collision,
                                                 extras.RowId, rules);
        }
        if (extras.Append.IsEmpty()) return;
        const uint32_t index = random.NextIndex(static_cast<uint32_t>(extras.Append.Length()));
        BuffHelper::AppendCreateBuffData(Global, extras.Append[index], target, attacker, 0, EBuffFrom::Collision, 0,
                                         rules);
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
    // Every monster measures its reach to the same heroes: what it reads of them is read once. A
    // hero on cool-down (or without a transform) takes no hit this update.
    Heroes_.clear();
    HeroQuery_.ForEach([&](Entity e, const PlayerProperties&) {
        const EntityTransform* t = Rules_.Transforms.TryGet(e);
        if (!t || Cooling_.IsEnabled(e)) return;
        Heroes_.push_back({e, t->Position, BuffHelper::GetBuffAddFactor(e, BuffType::CreatureScale, 0, 0, 0, false, Rules_)});
    });
    Job job{global.Entity, w.GetSingletonEntity<CacheProperties>(),
                  w.GetResource<platform::physics::PhysicsWorld>(), Heroes_, *this, Commands().AsParallelWriter()};
    Attackers_.ParallelForEach([&](Entity e, int32_t key, const CollisionDamage& own, app::RandomSeed& random) {
        job.Execute(e, key, own, random);
    });
}

}  // namespace battle
