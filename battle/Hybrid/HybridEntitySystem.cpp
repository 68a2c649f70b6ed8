/*
 * One pass over the creature views carries data both ways between entities and their controllers:
 * the muzzle offset is read back, movement and mirror are pushed out, and then the queued actions
 * run. Calls on a controller act at once, while facings, effects, bullets and changed muzzle
 * offsets are recorded in the command buffer, so the lookups keep showing the old values for the
 * rest of the pass. The hero's display is fed last, from the hero's own components. Two member
 * vectors serve as scratch space and are refilled for each use, so neither holds anything of value
 * between actions or views.
 */
#include "battle/Hybrid/HybridEntitySystem.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/InputProperties.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

void HybridEntitySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Views_ = Query<const HybridEntityController, HybridTransform, const platform::ecs::EntityTransform>();
    Transforms_ = Lookup<platform::ecs::EntityTransform>();
    Creatures_ = Lookup<CreatureProperties>();
    Moves_ = Lookup<CreatureMove>();
    Forwards_ = Lookup<CreatureForward>();
    Heroes_ = Lookup<LocalPlayerTag>();
    Targets_ = Lookup<MonsterTarget>();
    Dashes_ = Lookup<InDashingTag>();
    Actions_ = LookupBuffer<HybridActionBuffer>();
    Muzzles_ = Lookup<CreatureMuzzlePos>();
}

// The position p is the entity's own, and slot offsets are added to it to get world points.
// Effects and bullets are appended to buffers on the global entity, with e noted as their source.
void HybridEntitySystem::RunAction(Entity e, float3 p, HybridController& c, const HybridActionBuffer& a,
                                   Entity global, platform::ecs::CommandBuffer& cmd) {
    switch (a.HybridActionType) {
        case HybridActionType::SetActive: c.SetActive(a.Value); return;
        case HybridActionType::SetWeaponActive: c.SetWeaponAction(a.Value); return;
        case HybridActionType::SetAttack:
            if (a.Value)
                if (const MonsterTarget* target = Targets_.TryGet(e)) {
                    // The facing is a unit vector: a target 3 right and 4 up is 5 away and gives
                    // (0.6, 0.8, 0), with the last value false because x is not negative. The
                    // mirror was already copied for this pass, so the view turns in a later update
                    // at the earliest.
                    const float3 to = target->Pos - p;
                    const float len = platform::engine::Length(to);
                    // A target on the monster's own spot gives no direction; the facing stays.
                    if (len > 0 && std::isfinite(len)) {
                        const float3 dir = to * (1.0f / len);
                        cmd.AddComponent(e, CreatureForward{dir, dir, dir.x < 0});
                    }
                }
            // Reached with or without a target, so a missing one costs only the turn and never the
            // attack animation.
            c.SetAttack(a.Value);
            return;
        case HybridActionType::PlayIdle: c.PlayAnimation("idle"); return;
        // The number itself is the state's name: an AttachId of 12 plays the state "12".
        case HybridActionType::PlayAnimation: c.PlayAnimation(std::to_string(a.AttachId)); return;
        case HybridActionType::SlotPlayEffect:
            // The loop takes whatever the shared vector holds after this call, so GetSlotPosition
            // has to replace the points of an earlier action. With no points, no effect is made.
            c.GetSlotPosition(a.SlotId, Slots_);
            for (const float3 o : Slots_) {
                EffectCreateBuffer effect{};
                effect.ResourceId = a.AttachId;
                effect.Caster = e;
                effect.Pos = p + o;
                // A negative scale becomes 0 here instead of turning the effect inside out.
                effect.Scale = std::max(a.FloatValue, 0.0f);
                cmd.AppendToBuffer(global, effect);
            }
            return;
        case HybridActionType::SlotShootBullet: {
            const CreatureProperties* creature = Creatures_.TryGet(e);
            // The bullet's attack value comes from these properties, so a creature without them
            // fires nothing.
            if (creature == nullptr) return;
            const auto* targetTransform = Transforms_.TryGet(a.Target);
            // A target that still has a transform is aimed at where it is now; otherwise the
            // position stored in the action is used.
            const float3 target = targetTransform != nullptr ? targetTransform->Position : a.TargetPos;
            c.GetSlotPosition(a.SlotId, Slots_);
            for (const float3 o : Slots_) {
                const float3 s = p + o;
                // Each slot point aims for itself, so bullets from two muzzles converge on the
                // target instead of flying parallel.
                const float3 to = target - s;
                const float len = platform::engine::Length(to);
                // A target standing on the slot gives no direction: that bullet is not fired.
                if (!(len > 0) || !std::isfinite(len)) continue;
                BulletCreateBuffer bullet{};
                bullet.BulletId = a.AttachId;
                bullet.AtkValue = creature->AtkValue;
                bullet.ShootPos = s;
                bullet.Direction = to * (1.0f / len);
                bullet.ParentCreature = e;
                cmd.AppendToBuffer(global, bullet);
            }
            return;
        }
        case HybridActionType::OnHit: c.OnHit(); return;
        case HybridActionType::SetColor:
            c.SetColor({a.Color.x, a.Color.y, a.Color.z, a.Color.w}, a.FloatValue);
            return;
        case HybridActionType::ShowReload: c.ShowReload(a.FloatValue); return;
        case HybridActionType::HideReload: c.HideReload(); return;
    }
    // Numbers outside the action list are skipped.
}

void HybridEntitySystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    const Entity globalEntity = global->Entity;
    const auto* input = world.TryGetComponent<InputProperties>(globalEntity);
    // Without input properties the hero's animation speed becomes 0, though his moving flag is
    // still passed on.
    const float movePercent = input != nullptr ? input->MovePercent : 0.0f;
    platform::ecs::CommandBuffer& cmd = Commands();

    // Each view's controller, object, animator and fire point lie scattered over the heap: asked for in
    // two stages, eight and three views ahead.
    auto far = [](const HybridEntityController& ctl, const HybridTransform&, const platform::ecs::EntityTransform&) {
        ctl.Value.Prefetch(HybridController::kHotLines);
    };
    auto near = [](const HybridEntityController& ctl, const HybridTransform&, const platform::ecs::EntityTransform&) {
        if (const HybridController* c = ctl.Value.Get()) c->PrefetchView();
    };
    Views_.ForEachAhead<8, 3>(far, near, [&](Entity e, const HybridEntityController& ctl, HybridTransform& view,
                                             const platform::ecs::EntityTransform& t) {
        HybridController* c = ctl.Value.Get();
        // Such a view is skipped whole, so its queued actions stay in the buffer.
        if (c == nullptr) return;
        // Found once for every read below; nothing structural happens until the playback.
        const platform::ecs::EntityLocation at = Muzzles_.Locate(e);
        // Recorded only when it moved: setting the bits it already holds would change nothing.
        if (const CreatureMuzzlePos* muzzle = Muzzles_.TryGet(at)) {
            const CreatureMuzzlePos now{c->GetMuzzlePos()};
            // Comparing bytes means a NaN offset does not count as changed every frame, while 0
            // against -0 does. It relies on the struct having no padding.
            if (std::memcmp(muzzle, &now, sizeof now) != 0) cmd.SetComponent(e, now);
        }

        // An enabled dash wins over ordinary movement and always counts as moving. Half its speed
        // goes to the animator, so a dash at 12 animates at 6.
        const InDashingTag* dash = Dashes_.IsEnabled(at) ? Dashes_.TryGet(at) : nullptr;
        if (dash != nullptr) {
            c->UpdateAnimation(true, dash->Speed * 0.5f);
        } else if (const CreatureMove* move = Moves_.TryGet(at)) {
            float speed = move->MoveSpeedResult;
            // Only the hero is scaled by the input: a speed of 4 at a move percent of 0.5 animates
            // at 2.
            if (Heroes_.HasComponent(at)) speed *= movePercent;
            c->UpdateAnimation(move->InMove, speed);
        }
        if (const CreatureForward* forward = Forwards_.TryGet(at)) view.FlipLeft = forward->LookingLeft;

        // The buffer's enabled bit marks that work is waiting, so views with nothing queued are
        // passed over cheaply.
        if (Actions_.HasBuffer(at) && Actions_.IsEnabled(at)) {
            // Copied out first: running an action may not touch the entity, but the buffer's
            // storage is the world's.
            auto buffer = Actions_.TryGet(at);
            Running_.assign(buffer.begin(), buffer.end());
            buffer.Clear();
            cmd.SetBufferEnabled<HybridActionBuffer>(e, false);
            for (const HybridActionBuffer& a : Running_) RunAction(e, t.Position, *c, a, globalEntity, cmd);
        }
    });
    UpdateHud(*global);
}

// Runs after the actions, so a reload shown in this same update already has this frame's time
// counted against it. The hit points and aim are those stored before the command buffer is played
// back.
void HybridEntitySystem::UpdateHud(const GlobalAspect& global) {
    auto& world = GetWorld();
    const Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    if (hero.IsNull()) return;  // none, or more than one
    const auto* ctl = world.TryGetComponent<HybridEntityController>(hero);
    HybridController* h = ctl != nullptr ? ctl->Value.Get() : nullptr;
    if (h == nullptr) return;
    if (const CreatureProperties* creature = Creatures_.TryGet(hero)) h->SetHp(creature->CurHp, creature->MaxHp);
    if (const CreatureForward* forward = Forwards_.TryGet(hero); forward != nullptr && Moves_.HasComponent(hero))
        h->UpdateAim(forward->FaceForward);
    // The reload bar stands still in a pause; hit points and aim follow the hero then too.
    if (!global.InPause()) h->UpdateReload(DeltaTime());
}

}  // namespace battle
