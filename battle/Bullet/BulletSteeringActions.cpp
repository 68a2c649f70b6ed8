// The behaviour actions that change how a bullet moves; the motion step reads what they set.
#include <vector>

#include <fmt/format.h>

#include "app/Utility/MathHelper.h"
#include "battle/Bullet/BulletBehaviourActionJob.h"
#include "battle/Bullet/BulletBombTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BulletHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/engine/EngineLog.h"

namespace battle {

using app::EBulletBehaviourAction;
using app::MathHelper;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

constexpr float kBouncedLifetime = 5.0f;  // seconds a bounced bullet without a lifetime gets

// One list per thread, reused so that a search need not allocate each time. Callers share it, so
// each clears it before filling it and must be done with it before another use on the same thread.
std::vector<Entity>& ThreadCandidates() {
    thread_local std::vector<Entity> candidates;
    return candidates;
}

// The mover takes a valid AroundPos as the orbit's centre and otherwise tries AroundEntity, so
// both have to go before the bullet flies freely again.
void LeaveOrbit(BulletProperties& b) {
    b.AroundPos = {};
    b.AroundEntity = Entity::Null();
}

// VTurn serves both the orbit and homing, hence the orbit is left here. When homing, the mover
// blends D1 toward the target by VTurn * dt: a turn speed of 3 at 0.02 s covers 6% of the
// difference each frame. The caller must also set HeadingMethod, as the mover does not home while
// it is None.
void HomeOn(BulletProperties& b, Entity target, float turnSpeed) {
    b.HeadingToTarget = target;
    b.VTurn = turnSpeed;
    b.ATurn = 0;
    LeaveOrbit(b);
}

// Sets the direction once, without following the target. When both points coincide there is no
// direction and the old one stays.
void AimAt(BulletProperties& b, float3 from, float3 to) {
    const float3 d = BulletHelper::SafeNormalize(to - from);
    if (MathHelper::IsValid(d)) b.D1 = d;
}

bool Whole1(double p) { return MathHelper::ToInt(p) == 1; }

}  // namespace

// Returns true when the action is one of those below, even if it found no target and changed
// nothing; false means the action is not handled here. What a parameter means depends on the
// action.
bool BulletBehaviourActionJob::Steer(Visit& v, const BulletBehaviourConfig& rule, float3 normal) const {
    BulletProperties& b = v.B;
    const float p1 = MathHelper::ToFloat(rule.Param1);
    const float p2 = MathHelper::ToFloat(rule.Param2);
    const float p3 = MathHelper::ToFloat(rule.Param3);
    const float p4 = MathHelper::ToFloat(rule.Param4);
    const float p5 = MathHelper::ToFloat(rule.Param5);
    // Fails without a physics world; found is cleared first, so it never keeps an older entity.
    const auto nearest = [&](float radius, Entity& found) {
        found = Entity::Null();
        return Physics && PhysicsHelper::GetNearestEnemy(b.MasterCreature, *Physics, v.Pos, radius, CreatureTags,
                                                         Deads, AutoTargetBans, b.AtkValue.Team, found,
                                                         v.Row.HitSameTeam) &&
               !found.IsNull();
    };
    float3 at;
    switch (rule.Action) {
        case EBulletBehaviourAction::SetVelocity:
            b.V1 = p1;
            b.A1 = p2;
            return true;
        case EBulletBehaviourAction::SetVelocityRandom:
            // A range of 4 to 10 with a draw of 0.5 gives 7.
            b.V1 = p1 + (p2 - p1) * v.Random.NextFloat();
            b.A1 = p3 + (p4 - p3) * v.Random.NextFloat();
            return true;
        case EBulletBehaviourAction::AroundRadiusSpeed:
            b.AroundRadiusAddSpeed = p1;
            return true;
        case EBulletBehaviourAction::SetClockWise:
            // While orbiting, the mover adds the straight channels' step to the centre, so a
            // leftover V1 would carry the circle away.
            b.V1 = 0;
            b.A1 = 0;
            b.AroundAngle = MathHelper::Forward2Angle(b.D1);
            b.AroundPos = v.Pos;
            b.VTurn = p2;
            b.ATurn = p3;
            b.AroundRadiusX = b.AroundRadiusY = p4;
            b.ShootPos = v.Pos;
            b.ReverseAroundDirection = Whole1(rule.Param1);
            b.AroundRadiusAddSpeed = p5;
            b.AroundCenterOffset = {};
            return true;
        case EBulletBehaviourAction::AroundStartPos: {
            const float d = MathHelper::Distance(b.ShootPos, v.Pos);
            // The start angle lies on the plane, so the draw depth alone gives no direction.
            // Standing on the shoot point gives none either: the orbit then starts along the
            // flight direction, which is where a growing radius carries it.
            const float3 offset{v.Pos.x - b.ShootPos.x, v.Pos.y - b.ShootPos.y, 0};
            const float3 from = offset.x != 0 || offset.y != 0 ? offset : b.D1;
            b.AroundAngle = MathHelper::IsValid(from) ? MathHelper::Forward2Angle(from) : 0.0f;
            b.AroundPos = b.ShootPos;
            b.VTurn = p2;
            b.ATurn = p3;
            // The present distance becomes the radius, so the orbit passes through where the
            // bullet is: shot at (0, 0) and now at (3, 4) on the same depth, it circles at 5.
            b.AroundRadiusX = b.AroundRadiusY = d;
            b.ReverseAroundDirection = Whole1(rule.Param1);
            b.AroundRadiusAddSpeed = p4;
            return true;
        }
        case EBulletBehaviourAction::AimPlayer:
            if (WorldPosition(Hero, at)) {
                LeaveOrbit(b);
                AimAt(b, v.Pos, at);
            }
            return true;
        case EBulletBehaviourAction::AimNearEnemy: {
            Entity enemy;
            if (nearest(p1, enemy) && WorldPosition(enemy, at)) {
                LeaveOrbit(b);
                AimAt(b, v.Pos, at);
            }
            return true;
        }
        case EBulletBehaviourAction::HeadingToNearEnemy: {
            Entity enemy;
            if (nearest(p1, enemy) && WorldPosition(enemy, at)) HomeOn(b, enemy, p2);
            else if (Whole1(rule.Param3)) Writer.SetComponentEnabled<BulletBombTag>(v.Key, v.Bullet, true);
            // Set even when nothing was found: the mover, meeting a target that is not alive,
            // queues this rule's id again, so the search is repeated.
            b.HeadingMethod = EHeadingMethod::NearEnemy;
            b.HeadBehaviourId = rule.Id;
            return true;
        }
        case EBulletBehaviourAction::HeadingToRandomEnemy: {
            std::vector<Entity>& found = ThreadCandidates();
            found.clear();
            if (Physics)
                PhysicsHelper::OverlapEnemies(b.MasterCreature, *Physics, v.Pos, p1, CreatureTags, Deads,
                                              b.AtkValue.Team, v.Row.HitSameTeam, found);
            // The overlap search is not given the auto-target bans, so they are applied here; an
            // enemy without a world matrix has no position to home on.
            std::erase_if(found, [&](Entity e) { return !WorldMatrices.HasComponent(e) || AutoTargetBans.IsEnabled(e); });
            if (!found.empty()) HomeOn(b, found[v.Random.NextIndex(static_cast<uint32_t>(found.size()))], p2);
            else if (Whole1(rule.Param3)) Writer.SetComponentEnabled<BulletBombTag>(v.Key, v.Bullet, true);
            found.clear();
            b.HeadingMethod = EHeadingMethod::RandomEnemy;
            b.HeadBehaviourId = rule.Id;
            return true;
        }
        case EBulletBehaviourAction::HeadingToPlayer:
            if (WorldMatrices.HasComponent(Hero)) HomeOn(b, Hero, p1);
            // Unlike the two enemy methods, this one is not chosen again by the mover: once the
            // target is dead the bullet keeps its direction.
            b.HeadingMethod = EHeadingMethod::Player;
            b.HeadBehaviourId = rule.Id;
            return true;
        case EBulletBehaviourAction::HeadingToSummon: {
            Entity source = b.MasterCreature;
            // With the flag on, the summons searched are those of the shooter's own summoner, so a
            // summoned shooter can pick among its siblings.
            if (Whole1(rule.Param4))
                if (const auto* owner = Rules.Creatures.TryGet(b.MasterCreature)) source = owner->SummonParent;
            std::vector<Entity>& found = ThreadCandidates();
            found.clear();
            if (Summons.HasBuffer(source)) {
                const auto summons = Summons[source];
                const int32_t id = MathHelper::ToInt(rule.Param1);
                for (int32_t i = 0; i < summons.Length(); ++i) {
                    const auto* monster = Rules.Monsters.TryGet(summons[i].Value);
                    if (monster && monster->Id == id) found.push_back(summons[i].Value);
                }
            }
            if (!found.empty()) {
                const Entity picked = found[v.Random.NextIndex(static_cast<uint32_t>(found.size()))];
                if (WorldMatrices.HasComponent(picked)) {
                    const float scatter = static_cast<float>(MathHelper::ToInt(rule.Param3));
                    // The mover adds this offset to the target's position each frame, so bullets
                    // sent at one summon aim at different points around it.
                    b.HeadingOffset = MathHelper::RandomRangePos(v.Random, {}, -scatter, scatter);
                    HomeOn(b, picked, p2);
                }
            }
            found.clear();
            b.HeadingMethod = EHeadingMethod::SummonMonster;
            b.HeadBehaviourId = rule.Id;
            return true;
        }
        case EBulletBehaviourAction::ScreenBounce: {
            if (!MathHelper::IsValid(normal)) {
                platform::engine::EngineLog::Error(fmt::format("ScreenBounce HitNormal 无数据, id:{0}", rule.Id));
                return true;
            }
            LeaveOrbit(b);
            // With a negative V1 the bullet flies against D1. Moving along (-1, 0) with V1 = -5
            // and a normal of (1, 0), r is (1, 0); D1 becomes (-1, 0), and D1 * V1 again points
            // along r.
            const float s = b.V1 < 0 ? -1.0f : 1.0f;
            const float3 r = MathHelper::ReflectSafe(b.RunningDirection, normal);
            ++b.CurrBounceCount;
            b.D1 = r * s;
            b.RunningDirection = r * s;
            b.ShootPos = v.Pos;
            // The second channel is mirrored too, or it would keep pushing toward the edge just
            // hit.
            b.D2 = MathHelper::ReflectSafe(b.D2, normal);
            // Ends homing, which would otherwise turn the bullet back.
            b.Reflected = true;
            // The mover ends a leg only when ContTime is above 0. RunningTime is not restarted
            // here, so a bullet that has flown 2 s gets 3 more.
            if (b.ContTime <= 0) {
                platform::engine::EngineLog::Error(fmt::format(
                    "配置了速度的子弹, 但持续时间为0, 防止不销毁, 强制设置为5s, bulletId:{0}", v.Row.Id));
                b.ContTime = kBouncedLifetime;
            }
            SkillTriggerData trigger(app::ESkillTrigger::OnBulletBounce);
            trigger.Pos = v.Pos;
            trigger.Forward = r * s;
            trigger.IntValue1 = v.Row.Id;
            trigger.IntValue2 = v.Row.ClassId;
            SkillHelper::DoSkillTrigger(b.MasterCreature, trigger, RuleWriter(Writer, v.Key), Rules);
            return true;
        }
        case EBulletBehaviourAction::VelocityOffset:
            // An absolute angle with the flag on, otherwise p1 is measured from D1. It is fixed
            // now: later turns of D1 do not carry D2 along.
            b.D2 = Whole1(rule.Param4) ? MathHelper::Angle2Forward(p1) : MathHelper::RotateForward(b.D1, p1);
            b.V2 = p2;
            b.A2 = p3;
            return true;
        case EBulletBehaviourAction::ReverseDirection:
            b.D1 = -b.D1;
            return true;
        case EBulletBehaviourAction::SelfRotateSpeed:
            // Any value but 0 makes the mover spin the bullet instead of facing it along its
            // flight.
            b.SelfRotateSpeed = p1;
            return true;
        case EBulletBehaviourAction::SetAroundEntityToPlayer:
            b.AroundEntity = Hero;
            // A valid fixed centre would win over the entity in the mover. Radii, angle and turn
            // speed stay as earlier actions left them.
            b.AroundPos = {};
            b.AroundCenterOffset = {0, p1, 0};
            return true;
        default:
            return false;
    }
}

}  // namespace battle
