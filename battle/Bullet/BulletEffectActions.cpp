// The behaviour actions that do not steer: hit counts, damage, size, lifetime, explosions, spawned
// volleys, pulls and knock-back.
#include <algorithm>
#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Bullet/BulletAddScale.h"
#include "battle/Bullet/BulletBehaviourActionJob.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Bullet/BulletRepel.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/engine/EngineLog.h"

namespace battle {

using app::EBulletBehaviourAction;
using app::MathHelper;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// Stands in when a repel rule's Param3 is zero or negative.
constexpr float kDefaultRepelTime = 0.2f;
constexpr float kDefaultAbsorbTime = 0.5f;

// One list per thread, so parallel visits never share it and its capacity is reused. AbsorbEnemy
// clears it when done, leaving no victims for the thread's next visit.
std::vector<Entity>& ThreadVictims() {
    thread_local std::vector<Entity> victims;
    return victims;
}

}  // namespace

// Returns true when the action is one of these, even if it found nothing to do, and false for any
// other. The parameters are read up front, but their meaning differs from case to case. Fields of
// the bullet and of v.Data change at once, while tags, components and buffers go through Writer
// under the visit's key and change only at playback.
bool BulletBehaviourActionJob::Affect(Visit& v, const BulletBehaviourConfig& rule) const {
    BulletProperties& b = v.B;
    const float p1 = MathHelper::ToFloat(rule.Param1);
    const float p2 = MathHelper::ToFloat(rule.Param2);
    const float p3 = MathHelper::ToFloat(rule.Param3);
    const float p4 = MathHelper::ToFloat(rule.Param4);
    switch (rule.Action) {
        case EBulletBehaviourAction::SetDamageCount:
            // Only the limit moves; CurrDamageCount stays. Setting 2 after three hits makes the
            // next hit bounce or explode the bullet, and 0 or less lifts the limit in
            // BulletHitSystem.
            b.MaxDamageCount = MathHelper::ToInt(rule.Param1);
            return true;
        case EBulletBehaviourAction::ResetDamageInterval:
            // Drops the entries together with their timers, so the hit test takes every creature
            // as not yet hit.
            v.Hits.Clear();
            return true;
        case EBulletBehaviourAction::SelfExplosion:
            Writer.SetComponentEnabled<BulletBombTag>(v.Key, v.Bullet, true);
            return true;
        case EBulletBehaviourAction::AddDamage:
            v.Data.AtkFactor += p1;
            // Worked out from SourceAtk rather than the current Atk, so repeated actions add up
            // instead of compounding: two of 0.5 raise the factor by 1.
            b.AtkValue.Atk = BuffHelper::CalcFactor(v.Data.SourceAtk, v.Data.AtkFactor);
            return true;
        case EBulletBehaviourAction::AddScale: {
            const float grown = v.Data.ScaleFactor + p1;
            // Param2 caps the sum only when positive: 1.5 plus 1 gives 2 under a cap of 2, but 2.5
            // with a cap of 0.
            v.Data.ScaleFactor = p2 > 0 && grown > p2 ? p2 : grown;
            return true;
        }
        case EBulletBehaviourAction::AddScaleTimer:
            Writer.SetComponent(v.Key, v.Bullet, BulletAddScale{0, p1, p2});
            Writer.SetComponentEnabled<BulletAddScale>(v.Key, v.Bullet, true);
            return true;
        case EBulletBehaviourAction::bh_Explosion: {
            if (b.DepthBudget <= 0) return true;  // the end of a chain of bullets made from bullets
            BulletCreateBuffer request;
            // Each generation gets one less: from a budget of 2 the new bullet has 1, its own
            // child 0, and that one makes no more.
            request.DepthBudget = b.DepthBudget - 1;
            request.BulletId = MathHelper::ToInt(rule.Param1);
            request.AtkValue = b.AtkValue;
            request.ShootPos = v.Pos;
            request.ParentCreature = b.MasterCreature;
            request.ImmediatelyBomb = true;
            request.DisableSplit = true;
            Writer.AppendToBuffer(v.Key, Global, request);
            return true;
        }
        case EBulletBehaviourAction::bh_ShootBullet: {
            if (b.DepthBudget <= 0) return true;
            const int32_t id = MathHelper::ToInt(rule.Param1);
            if (id <= 0) platform::engine::EngineLog::Error("BulletBehaviour Action ShootBullet Error, bulletId <= 0");
            const int32_t n = std::max(MathHelper::ToInt(rule.Param2), 1);
            float angle = MathHelper::ToFloat(rule.Param5);
            // Angles of -1 or less ask for a random one, so a fixed quarter turn backwards must be
            // given as 270, not -90.
            if (angle <= -1) angle = v.Random.NextFloat() * 360.0f;
            ShootBulletBuffer volley;
            volley.BulletId = id;
            // With Param6 at 1 the angle is absolute; otherwise it turns the bullet's current
            // running direction.
            volley.Direction = MathHelper::ToInt(rule.Param6) == 1 ? MathHelper::Angle2Forward(angle)
                                                                    : MathHelper::RotateForward(b.RunningDirection, angle);
            // Three shots at 0.2 seconds give a duration of 0.6 with one shot per interval. With
            // an interval of 0 the duration is 0 too, so all three go into a single interval.
            volley.MaxContTime = p3 * static_cast<float>(n);
            volley.ShootInterval = p3;
            volley.IntervalShootCount = volley.MaxContTime > 0 ? 1 : n;
            volley.RotateAngle = p4;
            volley.ForceShootPos = v.Pos;
            volley.DepthBudget = b.DepthBudget - 1;
            // A creature without shooting orders (or an owner already gone) has nothing to fire with;
            // writing to its missing queue would fail the whole playback.
            if (!Volleys.HasBuffer(b.MasterCreature)) return true;
            Writer.AppendToBuffer(v.Key, b.MasterCreature, volley);
            Writer.SetBufferEnabled<ShootBulletBuffer>(v.Key, b.MasterCreature, true);
            return true;
        }
        case EBulletBehaviourAction::AddContTime:
            // The flat time is added before the factor is applied, so the factor acts on it as
            // well.
            b.ContTime = BuffHelper::CalcFactor(b.ContTime + p2, p1);
            return true;
        case EBulletBehaviourAction::AbsorbEnemy: {
            float duration = 0;
            if (p3 > 0) {
                duration = BuffHelper::CalcContTime(p3, b.MasterCreature, Rules);
            } else {
                // Without a time of its own the pull lasts as long as the bullet has left: 3
                // seconds of life with 1 already run gives 2. A bullet without a positive ContTime
                // ends up at the default.
                duration = b.ContTime - b.RunningTime;
                if (duration <= 0) {
                    platform::engine::EngineLog::Error("子弹行为AbsorbEnemy算不出持续时间, 强制设置个0.5秒");
                    duration = kDefaultAbsorbTime;
                }
            }
            if (!Physics) return true;
            std::vector<Entity>& victims = ThreadVictims();
            PhysicsHelper::OverlapEnemies(b.MasterCreature, *Physics, v.Pos, p1, CreatureTags, Deads, b.AtkValue.Team,
                                          app::EHitRule::Enemy, victims);
            for (const Entity e : victims) {
                // Creatures without this component are passed over, so no write to a missing one
                // is queued.
                if (!Absorbs.HasComponent(e)) continue;
                Writer.SetComponent(v.Key, e, CreatureAbsorbTag{v.Pos, p2, 0, duration});
                Writer.SetComponentEnabled<CreatureAbsorbTag>(v.Key, e, true);
            }
            victims.clear();
            return true;
        }
        case EBulletBehaviourAction::RepelEnemyFly:
            Writer.SetComponent(v.Key, v.Bullet, BulletRepel{p1, p2, p3 > 0 ? p3 : kDefaultRepelTime, p4});
            Writer.SetComponentEnabled<BulletRepel>(v.Key, v.Bullet, true);
            return true;
        default:
            return false;
    }
}

}  // namespace battle
