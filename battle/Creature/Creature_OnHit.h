// The hit intake: resolves every hit queued on every creature once a frame on the main thread,
// last queued first. A hit may be dropped (invulnerable, no damage, invincible), turned fatal or
// critical, dodged, sent back, taken by a shield, scaled by elements, spent on extra hit points or
// turned into an execution; then hit points fall, numbers and damage statistics are recorded, the
// hit notice, knockback and skill triggers are raised, and a creature at zero hit points is handed
// to its death system with the kill credited to the attacker. A kill drops the creature's other
// hits. Hit points, shield values and queued numbers are written at once, everything else at
// playback. Draws of the global generator, per hit: fatal, crit, super crit, dodge, return damage,
// element, execution.
#pragma once

#include "battle/Cache/CacheAspect.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/DamageNumberBuffer.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/ShieldBuffer.h"
#include "battle/Player/DpsCalcBuffer.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/BuffTypePresence.h"
#include "battle/rules/RuleLookups.h"

namespace battle {

class Creature_OnHit : public CreatureSystem {
public:
    struct CritResult {
        float Damage = 0;
        bool IsCrit = false;
        bool IsSuperCrit = false;
    };

protected:
    void OnCreate() override;
    bool Idle() override { return Hits_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    using Entity = platform::ecs::Entity;
    struct Pass;

    platform::ecs::EntityQuery<platform::ecs::Buffer<DamageBuffer>, platform::ecs::Buffer<ShieldBuffer>,
                               CreatureProperties>
        Hits_;
    RuleLookups Rules_;  // with Presence_, reset every pass
    BuffTypePresence Presence_;
    platform::ecs::ComponentLookup<DisableHurtTag> Hurt_;
    platform::ecs::ComponentLookup<EnterDieTag> Dying_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<LocalPlayerTag> Heroes_;
    platform::ecs::BufferLookup<DpsCalcBuffer> Dps_;
    platform::ecs::BufferLookup<CreatureDataProcess> Requests_;
    platform::ecs::BufferLookup<DamageNumberBuffer> Numbers_;
    platform::ecs::BufferLookup<DamageBuffer> HitQueues_;
};

}  // namespace battle
