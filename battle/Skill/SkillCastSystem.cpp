/*
 * Empties each skill's target buffer according to the cast method of its row. Immediate and
 * delayed casts copy the target into the skill's own end buffer, while a bullet cast queues a
 * bullet on the global entity that carries the skill and the target's index along. Skills run in
 * parallel, so these writes go through the command writer; only the target buffer is changed in
 * place.
 */
#include "battle/Skill/SkillCastSystem.h"

#include <cmath>
#include <string>

#include "app/Debug/Dbg.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/CacheHelper.h"

namespace battle {

using app::ESkillCast;
using app::MathHelper;
using platform::ecs::Buffer;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;
using platform::engine::float3;

void SkillCastSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Skills_ = Query<Buffer<SkillTargetBuffer>, const MasterCreature, const SkillProperties>();
    Cache_ = Lookup<CacheProperties>();
    Creatures_ = Lookup<CreatureProperties>();
}

void SkillCastSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    if (Skills_.IsEmpty()) return;
    auto writer = Commands().AsParallelWriter();
    const Entity cache = world.GetSingletonEntity<CacheProperties>();
    const Entity globalEntity = global->Entity;
    const float now = global->Time();
    const bool monsterPause = global->InMonsterPause();

    Skills_.ParallelForEach([&](Entity skill, int32_t key, DynamicBuffer<SkillTargetBuffer> targets,
                                const MasterCreature& m, const SkillProperties& p) {
        SkillConfig row;
        if (!CacheHelper::GetSkillConfig(p.Id, cache, Cache_, row)) return;
        const CreatureProperties* owner = Creatures_.TryGet(m.Value);
        // Leaving here keeps a frozen monster's targets in the buffer for a later update.
        if (!owner || (monsterPause && owner->AtkValue.Team == ETeamId::Monster)) return;
        const ESkillCast method = row.Cast.Method;
        // Param1 has two meanings: seconds for a delayed cast, a bullet id for a bullet cast.
        // Other methods get a delay of 0.
        const double delay = method == ESkillCast::DelayCast ? row.Cast.Param1 : 0.0;
        const int32_t bulletId = MathHelper::ToInt(row.Cast.Param1);
        const bool keepFlight = MathHelper::ToInt(row.Cast.Param2) == 1;
        const bool trace = MathHelper::ToInt(row.Cast.Param3) == 1;
        // Entries may stay behind while others are removed, so the loop runs backward: a removal
        // only disturbs indexes already visited.
        for (int32_t i = targets.Length() - 1; i >= 0; --i) {
            const SkillTargetBuffer target = targets[i];
            // With a delay of 0.5, a target created at 10.0 still waits at 10.25 and is delivered
            // at 10.5.
            if (delay > static_cast<double>(now - target.CreateTime)) continue;
            targets.RemoveAt(i);
            switch (method) {
                case ESkillCast::Imminently:
                case ESkillCast::DelayCast: {
                    SkillEndBuffer cast;
                    cast.StartPos = target.StartPos;
                    cast.Pos = target.Pos;
                    cast.Entity = target.Entity;
                    cast.AtkValue = p.AtkValue;
                    cast.CastIndex = i;
                    cast.Forward = target.Forward;
                    writer.AppendToBuffer(key, skill, cast);
                    writer.SetBufferEnabled<SkillEndBuffer>(key, skill, true);
                    break;
                }
                case ESkillCast::Bullet: {
                    // The target has already been removed, so a bad id costs the cast and is
                    // logged once per target, not on each update.
                    if (bulletId <= 0) {
                        app::Dbg::LogError("Bullet id == 0?， skillCast， SkillId:{0}", p.Id);
                        break;
                    }
                    const float3 toward = target.Pos - target.StartPos;
                    BulletCreateBuffer bullet;
                    bullet.BulletId = bulletId;
                    bullet.AtkValue = p.AtkValue;
                    bullet.ShootPos = target.StartPos;
                    // A zero length makes the factor infinite, and infinity times 0 is NaN, which
                    // the validity test below catches.
                    const float3 direction = toward * (1.0f / std::sqrt(toward.x * toward.x + toward.y * toward.y +
                                                                        toward.z * toward.z));
                    // A target on the start point has no direction: such a bullet flies up the
                    // screen, as the bullet actions do.
                    bullet.Direction = MathHelper::IsValid(direction) ? direction : float3{0, 1, 0};
                    bullet.ParentCreature = m.Value;
                    // The bullet's distance is set to the gap between start and target, unless
                    // Param2 is 1, in which case 0 is passed instead.
                    bullet.ForceDistance = keepFlight ? 0.0f : MathHelper::Distance(target.Pos, target.StartPos);
                    // Tracing needs a creature as its target; for a bare position the bullet just
                    // flies straight.
                    bullet.TraceCreature =
                        trace && Creatures_.HasComponent(target.Entity) ? target.Entity : Entity::Null();
                    bullet.DisableSplit = true;
                    bullet.DisableBounce = true;
                    bullet.SkillEntity = skill;
                    bullet.AllowSkillEndAction = true;
                    // The index the target had in the buffer, the same number an immediate cast
                    // stores in CastIndex.
                    bullet.SkillEndActionIndex = i;
                    writer.AppendToBuffer(key, globalEntity, bullet);
                    break;
                }
                default: app::Dbg::LogError("配置了不存在的SkillCast:{0}", method); break;
            }
        }
        // Delayed targets may remain, so the buffer is switched off only when empty; otherwise
        // they would stop being visited.
        if (targets.Length() == 0) writer.SetBufferEnabled<SkillTargetBuffer>(key, skill, false);
    });
}

}  // namespace battle
