// Creatures a skill brings, changes or ends: summons and monsters through the monster factory's
// queues, the summons' movement, skills learnt and forgotten, and deaths.
#include "battle/Skill/SkillActionFamilies.h"

#include <algorithm>

#include "app/Debug/Dbg.h"
#include "app/Game/ESpawnShape.h"
#include "battle/Global/MonsterCreateBuffer.h"
#include "battle/Global/SpawnFormationBuffer.h"
#include "battle/Global/SummonMonsterCreateBuffer.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using app::ECreatureType;
using app::ESkillAction;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// The common end of the three summon actions: the creature is born at TargetPos, and the parent
// passed in need not be the master.
void Summon(const SkillActionContext& c, int32_t monsterId, Entity parent, float bornAngle, bool shareHp) {
    SummonMonsterCreateBuffer r;
    r.MonsterId = monsterId;
    r.Parent = parent;
    r.BornPos = c.TargetPos;
    r.BornAngle = bornAngle;
    r.ShareHp = shareHp;
    c.ToGlobal(r);
}

// The master, or with P3 its own summoner when it has one.
Entity Summoner(const SkillActionContext& c) {
    if (!c.On(3)) return c.Master;
    const CreatureProperties* m = c.L.Rules.Creatures.TryGet(c.Master);
    // Goes up one level only, and falls back to the master when the stored summoner is no longer a
    // creature.
    return m && c.IsCreature(m->SummonParent) ? m->SummonParent : c.Master;
}

void SummonMonster(const SkillActionContext& c) { Summon(c, c.Int(1), Summoner(c), 0, c.On(2)); }

// The master is the one that dies, while the entry's entity only supplies the angle. The summon at
// the end is sent in every case, also when the target is no creature.
void Hatch(const SkillActionContext& c) {
    const Entity target = c.Entry.Entity;
    float bornAngle = 0;
    if (const CreatureProperties* t = c.L.Rules.Creatures.TryGet(target)) {
        // The hatching creature is the master: a hero's own hatch on a monster must not kill him.
        const CreatureProperties* m = c.L.Rules.Creatures.TryGet(c.Master);
        // A Character on either side prevents the death but not the summon that follows.
        if (t->Type == ECreatureType::Character || (m && m->Type == ECreatureType::Character)) {
            app::Dbg::LogError("Hatch Acton不支持Character");
        } else {
            c.SetTag(c.X.Deaths, c.Master, EnterDieTag{true, false, false, {}});
        }
        // A monster circling in Round mode hands its angle on, so the new one can go on from the
        // same place on the circle; for other targets the angle stays 0.
        const MonsterMove* move = c.X.MonsterMoves.TryGet(target);
        if (move && c.L.Rules.Monsters.HasComponent(target) && move->Mode == app::EMonsterMoveMode::Round)
            bornAngle = move->AroundAngle;
    }
    Summon(c, c.Int(1), Summoner(c), bornAngle, c.On(2));
}

// All four parameters may hold monster ids, so there is none left for sharing health or choosing
// the summoner: the parent is the master and health is not shared. A pick of 0 summons nothing.
void SummonMonsterRandom(const SkillActionContext& c) {
    const int32_t picked = c.PickPositive(c.Int(1), c.Int(2), c.Int(3), c.Int(4));
    if (picked != 0) Summon(c, picked, c.Master, 0, false);
}

// The monster takes over the master's properties and team, so a master without CreatureProperties
// creates none.
void CreateMonster(const SkillActionContext& c) {
    const CreatureProperties* m = c.L.Rules.Creatures.TryGet(c.Master);
    if (!m) return;
    MonsterCreateBuffer r;
    r.MonsterId = c.Int(1);
    r.BornPos = c.TargetPos;
    r.Props = m->Props;
    r.TeamId = m->AtkValue.Team;
    const float share = c.Num(2);
    // A share of zero or less means full health: 0 becomes 1.0, while 0.3 stays 0.3.
    r.HpPercent = share <= 0 ? 1.0f : share;
    r.IsBoss = c.On(3);
    // A count below 1 still creates one. Each monster is a request of its own, all with the same
    // position.
    for (int32_t n = std::max(1, c.Int(4)); n > 0; --n) c.ToGlobal(r);
}

// One request describes the whole formation. It is placed at the entry's own Pos, where the other
// actions here use TargetPos.
void SpawnFormation(const SkillActionContext& c) {
    const CreatureProperties* m = c.L.Rules.Creatures.TryGet(c.Master);
    if (c.Int(1) < 1 || !m) return;
    SpawnFormationBuffer r;
    r.MonsterId = c.Int(1);
    r.Props = m->Props;
    r.Team = m->AtkValue.Team;
    r.Shape = static_cast<app::ESpawnShape>(c.Int(3));
    r.Interval = c.Num(4);
    r.Width = c.Num(5);
    r.Height = c.Num(6);
    r.DelayDestroy = c.Num(7);
    r.AutoSide = c.On(8);
    r.Position = c.Entry.Pos;
    c.ToGlobal(r);
}

// Works on the summons of the entry's entity, not on those of the master as AddSkillToSummon does.
void ChangeSummonMoveType(const SkillActionContext& c) {
    const auto summons = c.L.Summons.TryGet(c.Entry.Entity);
    if (!summons.IsCreated()) return;
    // SetComponent replaces the whole component, so fields not filled in here, AroundAngle among
    // them, go back to their initial values.
    MonsterMove move{};
    move.Mode = static_cast<app::EMonsterMoveMode>(c.Int(2));
    move.Param1 = c.Num(3);
    move.Param2 = c.Num(4);
    move.Param3 = c.Num(5);
    move.Param4 = c.Num(6);
    move.Param5 = c.Num(7);
    move.Param6 = c.Num(8);
    const int32_t id = c.Int(1);
    for (const SummonEntities& s : summons) {
        const MonsterProperties* monster = c.L.Rules.Monsters.TryGet(s.Value);
        // Only summons whose monster id equals P1 change. The component must be present already,
        // as it is written and not added.
        if (monster && monster->Id == id && c.X.MonsterMoves.HasComponent(s.Value))
            c.Writer.SetComponent(c.Key, s.Value, move);
    }
}

// The skill with id P1 starts at the learner's position, so a learner without one learns nothing.
void Teach(const SkillActionContext& c, Entity learner, const AtkValue& atk) {
    const float3* at = c.Pos(learner);
    if (at) SkillHelper::AddSkill(c.Global, learner, c.Int(1), atk, *at, c.Out());
}

// The learner gets this skill's attack value, whereas the two functions below pass the learner's
// own.
void AddSkill(const SkillActionContext& c) { Teach(c, c.On(2) ? c.Master : c.Entry.Entity, c.P.AtkValue); }

void AddSkillToSummon(const SkillActionContext& c) {
    const auto summons = c.L.Summons.TryGet(c.Master);
    if (!summons.IsCreated()) return;
    for (const SummonEntities& s : summons)
        if (const CreatureProperties* p = c.L.Rules.Creatures.TryGet(s.Value)) Teach(c, s.Value, p->AtkValue);
}

// Reaches the master's direct summoner; a master without a living one teaches nobody.
void AddSkillToMaster(const SkillActionContext& c) {
    const CreatureProperties* m = c.L.Rules.Creatures.TryGet(c.Master);
    if (!m) return;
    if (const CreatureProperties* parent = c.L.Rules.Creatures.TryGet(m->SummonParent))
        Teach(c, m->SummonParent, parent->AtkValue);
}

// P1 removes a single skill and P2 a whole class, and both can apply in one action. P1 is handled
// first and regardless of P2.
void UnbindSkill(const SkillActionContext& c) {
    SkillHelper::RemoveSkill(c.Global, c.Master, c.Int(1), c.Out());
    const int32_t classId = c.Int(2);
    if (classId < 1) return;
    const CacheProperties* cache = c.L.Cache.TryGet(c.Cache);
    if (!cache || !cache->SkillConfig) return;
    // Goes through all configured rows and asks for the removal of each one in the class, without
    // first checking which of them the master has.
    for (const SkillConfig& row : cache->SkillConfig->SkillConfig)
        if (row.ClassId == classId) SkillHelper::RemoveSkill(c.Global, c.Master, row.Id, c.Out());
}

// Ends the entry's entity, not the master. Characters are refused with a log entry, as in Hatch.
void ImmediatelyDie(const SkillActionContext& c) {
    const CreatureProperties* t = c.L.Rules.Creatures.TryGet(c.Entry.Entity);
    if (!t) return;
    if (t->Type == ECreatureType::Character) {
        app::Dbg::LogError("ImmediatelyDie Acton不支持Character");
        return;
    }
    c.SetTag(c.X.Deaths, c.Entry.Entity, EnterDieTag{false, false, c.On(1), {}});
}

}  // namespace

// True marks the action as one of this family, even if its guards stopped it; false leaves it
// unhandled.
bool RunSkillSummonAction(const SkillActionContext& c) {
    switch (c.A.Action) {
        case ESkillAction::SummonMonster: SummonMonster(c); return true;
        case ESkillAction::Hatch: Hatch(c); return true;
        case ESkillAction::SummonMonsterRandom: SummonMonsterRandom(c); return true;
        case ESkillAction::CreateMonster: CreateMonster(c); return true;
        case ESkillAction::SpawnFormation: SpawnFormation(c); return true;
        case ESkillAction::ChangeSummonMoveType: ChangeSummonMoveType(c); return true;
        case ESkillAction::AddSkill: AddSkill(c); return true;
        case ESkillAction::AddSkillToSummon: AddSkillToSummon(c); return true;
        case ESkillAction::AddSkillToMaster: AddSkillToMaster(c); return true;
        case ESkillAction::UnbindSkill: UnbindSkill(c); return true;
        case ESkillAction::ImmediatelyDie: ImmediatelyDie(c); return true;
        default: return false;
    }
}

}  // namespace battle
