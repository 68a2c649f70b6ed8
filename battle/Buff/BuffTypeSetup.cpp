/*
 * Routes one buff event by the row's type to the function that owns the matching effect part, and
 * falls back to the generic modifier record for the other types. The functions share one pattern:
 * Add records a whole new part in the command buffer, Overlap edits the live part through a lookup
 * or rewrites it, and Remove clears the enable bit but leaves the old values in place. The damage
 * types do more, since the freezing kinds among them also keep a per-buff flag and compare it with
 * the master's other buffs to decide when the frozen state starts and ends.
 */
#include "battle/Buff/BuffTypeSetup.h"

#include "app/Debug/Dbg.h"
#include "app/Utility/MathHelper.h"
#include "battle/Buff/BuffCommonDataFamily.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

using app::BuffType;
using platform::ecs::CommandBuffer;
using platform::ecs::Entity;

namespace {

int32_t I(double p) { return app::MathHelper::ToInt(p); }
float F(double p) { return app::MathHelper::ToFloat(p); }

// Both commands are only recorded, so a lookup made before playback still sees the old value and
// the old bit. The merges below therefore test the bit before they touch a part.
template <class T>
void SetEnabled(CommandBuffer& cmd, Entity e, T value) {
    cmd.SetComponent(e, value);
    cmd.SetComponentEnabled<T>(e, true);
}

void CommonData(const BuffEvent& ev, const BuffConfig& row, GlobalAspect& global, const BuffLookups& l,
                CommandBuffer& cmd) {
    // Built before the event type is looked at, so the wind type uses up its two random draws on
    // every event, even a Remove that ignores the record. Moving this into the cases would change
    // the sequence that later draws get.
    const BuffCommonData n = BuffCommonDataFamily::From(row.BuffType, row, *global.Random);
    switch (ev.Type) {
        case EBuffUpdate::Add:
            SetEnabled(cmd, ev.Buff, n);
            break;
        case EBuffUpdate::Overlap: {
            // Stacking adds factors and values; filters, caps and ids stay the first application's.
            BuffCommonData* d = l.Rules.Common.TryGet(ev.Buff);
            if (!d || !l.Rules.Common.IsEnabled(ev.Buff)) break;
            d->AddFactor += n.AddFactor;
            d->AddValue += n.AddValue;
            // Replaced rather than summed: the latest application's value stands for the whole
            // stack.
            d->TempData = n.TempData;
            break;
        }
        case EBuffUpdate::Remove:
            cmd.SetComponentEnabled<BuffCommonData>(ev.Buff, false);
            break;
        default:
            break;
    }
}

bool IsFreezeKind(BuffType t) {
    return t == BuffType::Freeze || t == BuffType::Paralysis || t == BuffType::Stunt;
}

// Freeze is also the answer for types that do not freeze at all, so callers must test IsFreezeKind
// first.
EFreezeType FreezeKindOf(BuffType t) {
    if (t == BuffType::Paralysis) return EFreezeType::Paralysis;
    if (t == BuffType::Stunt) return EFreezeType::Stun;
    return EFreezeType::Freeze;
}

// Seconds between ticks; a single-tick type ticks just before it times out.
float DotInterval(const BuffEvent& ev, const BuffConfig& row, const BuffLookups& l) {
    float interval = 1;
    const BuffType t = row.BuffType;
    if (t == BuffType::SuperFire || t == BuffType::Bleed || t == BuffType::Curse) {
        const BuffTimeProperty* time = l.Times.TryGet(ev.Buff);
        if (time && l.Times.IsEnabled(ev.Buff)) {
            // The interval is a hair shorter than the life, so one tick fits and a second does
            // not: a ContTime of 3 gives 2.95, and the next tick would fall at 5.9.
            interval = time->ContTime - 0.05f;
        } else {
            app::Dbg::LogError("诅咒buff的时常为无限?, buffId:{0}", row.Id);
            interval = 1;
        }
    } else {
        interval = BuffHelper::CalcDamageInterval(F(row.Param3), ev.Master, l.Rules);
    }
    // Also catches lifetimes of 0.05 or less. After a time-out ContTime is 0, which gives -0.05
    // and so becomes 1; the Remove that follows does not use the interval.
    if (!(interval > 0)) interval = 1;
    return interval;
}

// Two independent halves: the damage part, which needs the attacker, and the freeze part, which
// needs only the master and this buff's own flag.
void DotDamage(const BuffEvent& ev, const BuffConfig& row, const BuffLookups& l, CommandBuffer& cmd) {
    const float interval = DotInterval(ev, row, l);
    // Without the attacker's creature record the damage part is left as it is for every event
    // type, but the freeze handling below still runs.
    if (const CreatureProperties* attacker = l.Rules.Creatures.TryGet(ev.Attacker)) {
        switch (ev.Type) {
            case EBuffUpdate::Add: {
                BuffDotDamage d;
                d.Interval = interval;
                d.AtkValue = attacker->AtkValue;
                d.Attacker = ev.Attacker;
                d.DamageCalc = static_cast<app::EDamageCalc>(I(row.Param1));
                d.DamageFactor = F(row.Param2);
                d.BuffType = row.BuffType;
                d.Timer = 0;
                SetEnabled(cmd, ev.Buff, d);
                break;
            }
            case EBuffUpdate::Overlap: {
                // The tick rhythm stays; the damage grows.
                BuffDotDamage* d = l.Dots.TryGet(ev.Buff);
                if (!d || !l.Dots.IsEnabled(ev.Buff)) break;
                // The newest attacker takes over the whole stack: factors gathered from earlier
                // applications are now applied to its attack value.
                d->Attacker = ev.Attacker;
                d->AtkValue = attacker->AtkValue;
                d->DamageCalc = static_cast<app::EDamageCalc>(I(row.Param1));
                // With Param2 at 0.5, the Add and two accepted overlaps give 1.5.
                d->DamageFactor += F(row.Param2);
                break;
            }
            case EBuffUpdate::Remove:
                cmd.SetComponentEnabled<BuffDotDamage>(ev.Buff, false);
                break;
            default:
                break;
        }
    }
    if (!IsFreezeKind(row.BuffType)) return;
    BuffFreeze* freeze = l.Rules.Freezes.TryGet(ev.Buff);
    if (!freeze) return;
    if (ev.Type == EBuffUpdate::Add) {
        // Only the first freezing buff enters the state; the others neither re-enter nor change its kind.
        if (BuffHelper::CheckHasFreeze(ev.Master, l.Rules) <= 0 && l.EnterFreeze.HasComponent(ev.Master))
            SetEnabled(cmd, ev.Master, EnterFreezeTag{FreezeKindOf(row.BuffType)});
        // Set after the count above, or this buff would count itself and the master would never
        // enter the state. The write is immediate, so another freezing buff handled later in the
        // same update already finds it.
        freeze->Enable = true;
    } else if (ev.Type == EBuffUpdate::Remove) {
        // Cleared before the count, the reverse of the Add. With two freezing buffs the count is
        // still 1 and the master stays frozen; when the last one ends it is 0 and the release is
        // requested.
        freeze->Enable = false;
        if (BuffHelper::CheckHasFreeze(ev.Master, l.Rules) <= 0 && l.RemoveFreeze.HasComponent(ev.Master))
            cmd.SetComponentEnabled<RemoveFreezeTag>(ev.Master, true);
    }
}

// Nothing is merged here: an overlap rewrites the whole part with the latest attacker, so the
// interval and buff id do not build up and no lookup is needed.
void IntervalAddBuff(const BuffEvent& ev, const BuffConfig& row, CommandBuffer& cmd) {
    if (ev.Type == EBuffUpdate::Add || ev.Type == EBuffUpdate::Overlap)  // an overlap restarts the timer
        SetEnabled(cmd, ev.Buff, BuffIntervalAddBuff{F(row.Param1), 0, I(row.Param2), ev.Attacker});
    else if (ev.Type == EBuffUpdate::Remove)
        cmd.SetComponentEnabled<BuffIntervalAddBuff>(ev.Buff, false);
}

void Transfusion(const BuffEvent& ev, const BuffConfig& row, const BuffLookups& l, CommandBuffer& cmd) {
    if (ev.Type == EBuffUpdate::Add) {
        SetEnabled(cmd, ev.Buff, BuffTransfusion{F(row.Param1), ev.Attacker});
    } else if (ev.Type == EBuffUpdate::Overlap) {
        BuffTransfusion* t = l.Rules.Transfusions.TryGet(ev.Buff);
        if (!t || !l.Rules.Transfusions.IsEnabled(ev.Buff)) return;
        // The healing is not split between attackers: 0.1 from one and then 0.1 from another
        // leaves the second receiving 0.2.
        t->Attacker = ev.Attacker;
        t->Factor += F(row.Param1);
    } else if (ev.Type == EBuffUpdate::Remove) {
        cmd.SetComponentEnabled<BuffTransfusion>(ev.Buff, false);
    }
}

void AttachElement(const BuffEvent& ev, const BuffConfig& row, CommandBuffer& cmd) {
    if (ev.Type == EBuffUpdate::Add) {
        // A Param1 of zero or less means certain, not impossible: 0 becomes 1, while 0.3 stays
        // 0.3.
        const float prob = row.Param1 > 0 ? F(row.Param1) : 1.0f;
        SetEnabled(cmd, ev.Buff,
                   BuffAttachElement{prob, I(row.Param2), I(row.Param3), I(row.Param4), I(row.Param5)});
    } else if (ev.Type == EBuffUpdate::Remove) {
        cmd.SetComponentEnabled<BuffAttachElement>(ev.Buff, false);
    }
}

void GenerateCollisionDamage(const BuffEvent& ev, const BuffConfig& row, const BuffLookups& l,
                             CommandBuffer& cmd) {
    if (ev.Type == EBuffUpdate::Add) {
        // Filled by position, so the struct's field order must keep matching Param1 to Param4; the
        // closing 0 is SoundId.
        SetEnabled(cmd, ev.Buff,
                   BuffGenerateCollisionDamage{static_cast<app::EDamageCalc>(I(row.Param1)), F(row.Param2),
                                               F(row.Param3), F(row.Param4), 0});
        // The master's own contact values stay; a removal leaves its contact damage on.
        if (l.Collisions.HasComponent(ev.Master)) cmd.SetComponentEnabled<CollisionDamage>(ev.Master, true);
    } else if (ev.Type == EBuffUpdate::Overlap) {
        BuffGenerateCollisionDamage* c = l.CollisionBuffs.TryGet(ev.Buff);
        if (!c || !l.CollisionBuffs.IsEnabled(ev.Buff)) return;
        c->DamageCalc = static_cast<app::EDamageCalc>(I(row.Param1));
        c->Interval = F(row.Param3);
        c->Range = F(row.Param4);
        // Only the factor accumulates; the other values are taken afresh from the row.
        c->Factor += F(row.Param2);
    } else if (ev.Type == EBuffUpdate::Remove) {
        cmd.SetComponentEnabled<BuffGenerateCollisionDamage>(ev.Buff, false);
    }
}

void AppendRandomIds(const BuffEvent& ev, const BuffConfig& row, CommandBuffer& cmd) {
    if (ev.Type == EBuffUpdate::Add) {
        BuffAppendRandomIds ids;
        if (row.BuffType == BuffType::AppendBuffToCollision) {
            ids.Append1 = I(row.Param1);
        } else {
            // Param6 goes into the second slot, ahead of Param2 to Param5. The values are matched
            // by position, so this order must be kept.
            ids = {I(row.Param1), I(row.Param6), I(row.Param2), I(row.Param3), I(row.Param4), I(row.Param5)};
        }
        SetEnabled(cmd, ev.Buff, ids);
    } else if (ev.Type == EBuffUpdate::Remove) {
        cmd.SetComponentEnabled<BuffAppendRandomIds>(ev.Buff, false);
    }
}

}  // namespace

void BuffTypeSetup::Apply(const BuffEvent& ev, const BuffConfig& row, GlobalAspect& global, const BuffLookups& l,
                          CommandBuffer& cmd) {
    switch (row.BuffType) {
        case BuffType::Fire:
        case BuffType::SuperFire:
        case BuffType::Freeze:
        case BuffType::Bleed:
        case BuffType::Poison:
        case BuffType::Curse:
        case BuffType::Paralysis:
        case BuffType::Stunt:
            DotDamage(ev, row, l, cmd);
            return;
        case BuffType::Lighting:
            IntervalAddBuff(ev, row, cmd);
            return;
        case BuffType::Transfusion:
            Transfusion(ev, row, l, cmd);
            return;
        case BuffType::AttachElement:
            AttachElement(ev, row, cmd);
            return;
        case BuffType::GenerateCollisionDamage:
            GenerateCollisionDamage(ev, row, l, cmd);
            return;
        case BuffType::AppendBuffToBullet:
        case BuffType::AppendElementToBullet:
        case BuffType::AppendBuffToCollision:
            AppendRandomIds(ev, row, cmd);
            return;
        default:
            break;
    }
    // Tested before CommonData, so a type without a family gets neither a record nor a random
    // draw, just a log entry for each event.
    if (!BuffCommonDataFamily::Has(row.BuffType)) {
        app::Dbg::LogError("配置了不生效的buffType:{0}", static_cast<int32_t>(row.BuffType));
        return;
    }
    CommonData(ev, row, global, l, cmd);
}

}  // namespace battle
