/*
 * Drains the event queues of the buffs and turns each event into changes on the buff, its master
 * and the global request buffers. For each buff it finds the config row and checks the master,
 * then walks the queue: Land, Stack and End do what is common to all buff types, and BuffTypeSetup
 * does what depends on the type. Layer, timer and loop effect id are changed in place, so later
 * events of the same walk see them; the rest is recorded in the shared command buffer.
 */
#include "battle/Buff/BuffUpdateSystem.h"

#include <cstdint>
#include <limits>

#include "app/Debug/Dbg.h"
#include "app/Game/ESkillTrigger.h"
#include "battle/Buff/BuffTypeSetup.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::CommandBuffer;
using platform::ecs::Entity;

namespace {

// Runs before the layer limit is checked, so a landing on a full stack still triggers the
// attacker's skills and the attached buffs.
void Land(const BuffEvent& ev, const BuffConfig& row, GlobalAspect& global, const RuleLookups& l, IdList& attached,
          CommandBuffer& cmd) {
    SkillTriggerData landed(app::ESkillTrigger::AddBuffToEnemy);
    landed.Entity = ev.Master;
    landed.IntValue1 = static_cast<int32_t>(row.BuffType);
    SkillHelper::DoSkillTrigger(ev.Attacker, landed, RuleWriter(cmd), l);

    // The list is one scratch object shared by all landings; without the clear, ids found for an
    // earlier event would be created again here.
    attached.Clear();
    BuffHelper::GetBuffAttachInt(ev.Master, app::BuffType::AttackerAttachBuff, static_cast<int32_t>(row.BuffType), 0,
                                 0, l, attached);
    for (size_t i = 0; i < attached.Length(); ++i)
        BuffHelper::AppendCreateBuffData(global.Entity, attached[i], ev.Master, ev.Attacker, 0, EBuffFrom::None, 0,
                                         RuleWriter(cmd));
}

// False when the buff is at its layer limit: the event ends without the type's set-up.
bool Stack(const BuffEvent& ev, const BuffConfig& row, BuffProperties& props, float now, const BuffLookups& l) {
    // The timer restarts even on a buff without a duration; its lifetime stays.
    if (BuffTimeProperty* time = l.Times.TryGet(ev.Buff)) time->StartTime = now;
    // A limit below 1 means unlimited. With a limit of 3, a new buff at layer 1 accepts two
    // overlaps, and the third only restarts the timer.
    if (row.LayerLimit >= 1 && props.Layer >= row.LayerLimit) return false;
    if (props.Layer < std::numeric_limits<int32_t>::max()) ++props.Layer;
    return true;
}

void End(const BuffEvent& ev, const BuffConfig& row, BuffProperties& props, GlobalAspect& global,
         const BuffLookups& l, CommandBuffer& cmd) {
    if (props.LoopEffectUid != 0) {
        if (l.EffectChildren.HasBuffer(ev.Master)) {
            cmd.AppendToBuffer(ev.Master, DestroyEffectChild{props.LoopEffectUid});
            cmd.SetBufferEnabled<DestroyEffectChild>(ev.Master, true);
        }
        // Zeroed in place so that a second Remove in the same walk does not ask for the same
        // effect to be destroyed again.
        props.LoopEffectUid = 0;
    }
    if (row.RemoveEffectId >= 1) {
        // The effect copies the master's position and scale, so a master without a transform gets
        // none.
        if (const platform::ecs::EntityTransform* at = l.Rules.Transforms.TryGet(ev.Master)) {
            EffectCreateBuffer effect;
            effect.ResourceId = row.RemoveEffectId;
            effect.Caster = ev.Attacker;
            effect.Pos = at->Position;
            effect.Scale = at->Scale;
            effect.Rotation = {0, 0, 0, 0};
            cmd.AppendToBuffer(global.Entity, effect);
        }
    }
    // A second Remove of the same walk queues it again; the destruction step ignores the gone.
    cmd.AppendToBuffer(global.Entity, EntityDestroyBuffer{ev.Buff});
}

}  // namespace

void BuffUpdateSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Pending_ = Query<BuffProperties, platform::ecs::Buffer<BuffUpdateBuffer>>();
    Lookups_ = BuffLookups(GetWorld());
}

void BuffUpdateSystem::OnUpdate() {
    if (Pending_.IsEmpty()) return;
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    CommandBuffer& cmd = Commands();
    const float now = global->Time();
    const BuffLookups& l = Lookups_;

    Pending_.ForEach([&](Entity buff, BuffProperties& props, platform::ecs::DynamicBuffer<BuffUpdateBuffer> events) {
        BuffConfig row;
        // Both early returns come before any event is taken out, which keeps the queue and its
        // enable bit intact. A missing row is logged again on each such visit.
        if (!cache || !cache->GetBuffConfig(props.BuffId, row)) {
            app::Dbg::LogError("找不到buffConfig, buffId:{0}", props.BuffId);
            return;
        }
        if (!l.Rules.Creatures.HasComponent(props.Master)) return;  // its events wait

        // Going backwards, RemoveAt shifts no event that is still to be visited. A queue of Add,
        // Remove is handled as Remove first, then Add.
        for (int32_t i = events.Length() - 1; i >= 0; --i) {
            const EBuffUpdate type = events[i].Value;
            events.RemoveAt(i);
            const BuffEvent ev{buff, props.Master, props.Attacker, type};
            switch (type) {
                case EBuffUpdate::Add:
                    Land(ev, row, *global, l.Rules, Attached_, cmd);
                    BuffTypeSetup::Apply(ev, row, *global, l, cmd);
                    break;
                case EBuffUpdate::Overlap:
                    Land(ev, row, *global, l.Rules, Attached_, cmd);
                    // Stack goes first because its result decides whether the type's part may
                    // grow: at the limit, factors stay as they are.
                    if (Stack(ev, row, props, now, l)) BuffTypeSetup::Apply(ev, row, *global, l, cmd);
                    break;
                case EBuffUpdate::Remove:
                    End(ev, row, props, *global, l, cmd);
                    BuffTypeSetup::Apply(ev, row, *global, l, cmd);
                    break;
                default:
                    break;
            }
        }
        // Cleared only once the queue is empty, so events that are still waiting keep their buff
        // marked as pending.
        if (events.Length() == 0) cmd.SetBufferEnabled<BuffUpdateBuffer>(buff, false);
    });
}

}  // namespace battle
