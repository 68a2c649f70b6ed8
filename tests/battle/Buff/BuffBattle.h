// A combat battle with the buff fixture's table, whose freeze consumer is a stand-in that records
// the freeze requests it sees (frame, creature, kind) and clears them (or the real one, on
// request), and whose contact-damage
// and damage-over-time systems are stand-ins, so the buff parts they read stay as the buff system
// left them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Resource/TableT/TableDatabase.h"
#include "battle/Buff/BuffDotDamage.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTimeProperty.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Common/XChild.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/EnterFreezeTag.h"
#include "battle/Creature/RemoveFreezeTag.h"
#include "battle/Global/CreateBuffData.h"
#include "battle/rules/RuleLookups.h"
#include "tests/battle/Creature/CombatBattle.h"

namespace battle::test {

struct BuffBattle : CombatBattle {
    struct FreezeEvent {
        size_t Frame = 0;
        Entity Creature;
        bool Enter = false;
        EFreezeType Kind = EFreezeType::Freeze;
    };
    std::vector<FreezeEvent> Freezes;
    Entity Victim;
    Entity Attacker;

    explicit BuffBattle(bool realFreeze = false)
        : CombatBattle(realFreeze ? std::vector<std::string>{"Creature_DotDamage", "Creature_CollisionDamage",
                                                             "Creature_CollisionDamageCD"}
                                  : std::vector<std::string>{"Creature_Freeze", "Creature_DotDamage",
                                                             "Creature_CollisionDamage",
                                                             "Creature_CollisionDamageCD"}) {
        std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/battle/buff/Buff.tab", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        app::TableDatabase::SetHotTableText("Buff", text.str());
        app::TableDatabase::ClearCache();
        if (!realFreeze) Stub("Creature_Freeze")->Each = [this] { RecordFreezes(); };
        Start();
        Victim = Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
        Attacker = Make(app::ECreatureType::Small, ETeamId::Player, 100, {-3, 0, 0});
        // As the creature factory leaves them: room for bound child effects.
        for (const Entity e : {Victim, Attacker}) {
            World().AddBuffer<XChild>(e);
            World().SetBufferEnabled<XChild>(e, false);
        }
    }

    // Seen by the factory at the start of the next frame, after anything the frame queues.
    void Queue(Entity master, int32_t buffId, Entity attacker) {
        Global().CreateBuffData.Add(CreateBuffData(master, buffId, attacker, 0, EBuffFrom::Skill, 1));
    }
    void Queue(int32_t buffId) { Queue(Victim, buffId, Attacker); }
    // Queued in the next frame's bullet hit slot, before the buff group runs.
    void QueueFromHit(Entity master, int32_t buffId, Entity attacker) {
        Writer->Pending.push_back([=](platform::ecs::CommandBuffer& cb, Entity global) {
            cb.AppendToBuffer(global, CreateBuffData(master, buffId, attacker, 0, EBuffFrom::Bullet, 9));
        });
    }
    // The listed buff of the id, alive or not yet pruned; Null when none is listed.
    Entity BuffOf(int32_t buffId, Entity master = Entity::Null()) {
        if (master.IsNull()) master = Victim;
        for (const BuffEntities& b : World().GetBuffer<BuffEntities>(master)) {
            const auto* p = World().TryGetComponent<BuffProperties>(b.Value);
            if (p && p->BuffId == buffId) return b.Value;
        }
        return Entity::Null();
    }
    int32_t Listed(Entity master) { return World().GetBuffer<BuffEntities>(master).Length(); }
    template <class T>
    T& Part(Entity buff) { return World().GetComponent<T>(buff); }
    template <class T>
    bool On(Entity buff) { return World().IsComponentEnabled<T>(buff); }
    void Send(Entity buff, EBuffUpdate event) {
        World().GetBuffer<BuffUpdateBuffer>(buff).Add({event});
        World().SetBufferEnabled<BuffUpdateBuffer>(buff, true);
    }
    RuleLookups Rules() { return RuleLookups(World()); }
    float Now() { return Global().Time(); }
    std::vector<SkillTriggerData> LandingsSeenBy(Entity attacker, const FrameLog& f) const {
        std::vector<SkillTriggerData> out;
        for (const auto& [owner, t] : f.Triggers)
            if (owner == attacker && t.Type == app::ESkillTrigger::AddBuffToEnemy) out.push_back(t);
        return out;
    }

private:
    void RecordFreezes() {
        auto& w = World();
        for (const Entity e : Tracked) {
            if (w.HasComponent<EnterFreezeTag>(e) && w.IsComponentEnabled<EnterFreezeTag>(e)) {
                Freezes.push_back({Log.size(), e, true, w.GetComponent<EnterFreezeTag>(e).Type});
                w.SetComponentEnabled<EnterFreezeTag>(e, false);
            }
            if (w.HasComponent<RemoveFreezeTag>(e) && w.IsComponentEnabled<RemoveFreezeTag>(e)) {
                Freezes.push_back({Log.size(), e, false, EFreezeType::Freeze});
                w.SetComponentEnabled<RemoveFreezeTag>(e, false);
            }
        }
    }
};

}  // namespace battle::test
