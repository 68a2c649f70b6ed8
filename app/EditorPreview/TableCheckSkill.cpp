// The skill rules: trigger, target, cast and the six end actions. Each kind's parameters mean
// something else per enumeration value, so the rules go value by value.
#include <string>

#include <fmt/format.h>

#include "app/EditorPreview/TableCheck.h"
#include "app/EditorPreview/TableCheckSupport.h"
#include "app/Game/BuffDeploy.h"
#include "app/Game/BulletDeploy.h"
#include "app/Game/DropItemDeploy.h"
#include "app/Game/ESkillCast.h"
#include "app/Game/ESkillTarget.h"
#include "app/Game/ESkillTrigger.h"
#include "app/Game/MonsterDeploy.h"
#include "app/Game/ResourceDeploy.h"
#include "app/Game/SoundDeploy.h"

namespace app {
namespace {

using namespace table_check;

// Checks one skill row at a time: its trigger, its target, its cast and each of its end actions,
// with a switch on the enumeration value deciding what the parameters mean. The small helpers at
// the top and ActionRule put the skill id and the method or action name in front of each finding
// and append it to the caller's list. Target and trigger are also judged together, since some
// targets need a certain trigger, and some end actions cannot work on a position. Has truncates a
// double parameter to an id before the lookup, while findings that show the value print it
// untruncated.
template <typename T>
bool Has(double value) {
    return Exists<T>(ToId(value));
}

// Adds the comma between the trigger's name and the text itself, so callers pass the bare message.
void Trigger(const SkillDeploy& s, ErrorList& errors, std::string_view what) {
    errors.push_back(fmt::format("Skill.tab 配置错误, id:{0} TriggerAction:{1}, {2}", s.id, Name(s.TriggerMethod), what));
}

// A trigger finding that ends in the offending value, as written.
void TriggerValue(const SkillDeploy& s, ErrorList& errors, std::string_view what, double value) {
    Trigger(s, errors, std::string(what) + Number(value));
}

// Zero or less means that no buff type is set and passes. A value of 3.9 is tested as type 3 but
// would be shown as 3.9.
void TriggerBuffType(const SkillDeploy& s, ErrorList& errors, std::string_view param, double value) {
    if (value > 0 && !TableCheck::CheckBuffType(ToId(value)))
        TriggerValue(s, errors, std::string(param) + "配置的BuffType不存在:", value);
}

void TriggerBullet(const SkillDeploy& s, ErrorList& errors, std::string_view param, double value) {
    if (value > 0 && !Has<BulletDeploy>(value))
        TriggerValue(s, errors, std::string(param) + "配置的Bullet不存在:", value);
}

// Puts nothing between the method name and the text, unlike Trigger, so each caller starts its
// text with its own ", " or space.
void Target(const SkillDeploy& s, ErrorList& errors, std::string_view what) {
    errors.push_back(fmt::format("Skill.tab 配置错误, id:{0} TargetMethod:{1}{2}", s.id, Name(s.TargetMethod), what));
}

// A target that only a matching trigger can supply.
void TargetPair(const SkillDeploy& s, ErrorList& errors, bool paired, std::string_view trigger) {
    // The caller works out whether the trigger fits; the trigger argument is just the name shown
    // in the finding, so a changed pairing has to be changed in both places.
    if (!paired) Target(s, errors, std::string(" 必须与 Trigger: ") + std::string(trigger) + " 配对使用");
}

// Lists the targets that yield a position. Whatever is missing from the list, None included,
// counts as a creature target, so a new position target has to be added here or the end-action
// rules on buffs, cures and StopMove stay silent for it.
bool IsPointTarget(ESkillTarget target) {
    switch (target) {
        case ESkillTarget::SelfCircle:
        case ESkillTarget::NearEnemyCircle:
        case ESkillTarget::RandomPoint:
        case ESkillTarget::BulletExplosionPos:
        case ESkillTarget::CritPos:
        case ESkillTarget::SelfFaceForward:
        case ESkillTarget::SelfBackForward:
        case ESkillTarget::SelfLeftForward:
        case ESkillTarget::SelfRightForward:
        case ESkillTarget::SelfMoveForward:
        case ESkillTarget::BulletBouncePos:
        case ESkillTarget::ScreenForward:
        case ESkillTarget::ScreenEdge:
        case ESkillTarget::SummonMasterCircle:
        case ESkillTarget::HatredEnemyBack:
            return true;
        default:
            return false;
    }
}

// The findings of one end action: "Skill.tab 配置错误, id:{0} {1}:{2}, " then the rule's text.
struct ActionRule {
    // Skill and Errors are references and Column is a view, so a rule is valid just for the call
    // that builds it.
    const SkillDeploy& Skill;
    std::string_view Column;
    ESkillAction Action;
    ErrorList& Errors;

    void Finding(std::string_view what) const {
        Errors.push_back(fmt::format("Skill.tab 配置错误, id:{0} {1}:{2}, {3}", Skill.id, Column, Name(Action), what));
    }
    // The digit-1 prefix is part of that one finding's text.
    void FindingWithPrefix(std::string_view prefix, std::string_view what) const {
        Errors.push_back(
            fmt::format("{4}Skill.tab 配置错误, id:{0} {1}:{2}, {3}", Skill.id, Column, Name(Action), what, prefix));
    }
    // Reports when the value is not positive, NaN included. BuffParamRule in TableCheck.cpp has a
    // method of the same name that works the other way: there a positive value starts a lookup and
    // the rest passes.
    void Positive(double value, std::string_view what) const {
        if (!(value > 0)) Finding(what);
    }
    bool PointTarget() const { return !TableCheck::CheckIsCreatureTargetMethod(Skill); }
};

// Shared by the buff actions: a buff sits on a creature, so a skill aimed at a position gives them
// nothing to act on.
constexpr std::string_view kPositionBuff = "当前技能配置的TargetMethod 为 Position, 无法操作 Buff";

}  // namespace

// The same parameter number holds different things from trigger to trigger: TriggerParam3 is a
// count for IntervalDual, a bullet for BulletHitEnemy and a buff type for KillEnemy. A rule must
// therefore stay inside its own case.
void TableCheck::CheckSkillTrigger(const SkillDeploy& s, ErrorList& errors) {
    switch (s.TriggerMethod) {
        case ESkillTrigger::Delay:
            // Negating the > test catches zero, negative values and NaN in one condition.
            if (!(s.TriggerParam1 > 0)) Trigger(s, errors, "参数的延迟时间小于等于0?");
            break;
        case ESkillTrigger::Interval:
            if (!(s.TriggerParam1 > 0)) Trigger(s, errors, "CD小于等于0?");
            // The wind-up is optional, but once set it must be shorter than the cooldown. With a
            // cooldown of 2, a wind-up of 1.5 passes and one of 2 is reported.
            if (s.TriggerParam4 > 0 && !(s.TriggerParam4 < s.TriggerParam1))
                Trigger(s, errors, "前摇时间param4 >= cd时间param1 了");
            break;
        case ESkillTrigger::IntervalDual:
            // The three tests are independent, so a row with all of them at 0 gives three
            // findings.
            if (!(s.TriggerParam1 > 0)) Trigger(s, errors, "主CD param1 <= 0?");
            if (!(s.TriggerParam2 > 0)) Trigger(s, errors, "子CD param2 <= 0?");
            if (!(s.TriggerParam3 > 0)) Trigger(s, errors, "释放次数 param3 <= 0?");
            break;
        case ESkillTrigger::BulletHitEnemy:
            TriggerBullet(s, errors, "Param3", s.TriggerParam3);
            TriggerBuffType(s, errors, "Param6", s.TriggerParam6);
            break;
        case ESkillTrigger::AddBuffToEnemy:
            // The chance is required; the three buff types after it are optional filters that may
            // stay at 0.
            if (!(s.TriggerParam1 > 0)) Trigger(s, errors, "触发几率为0?");
            TriggerBuffType(s, errors, "Param2", s.TriggerParam2);
            TriggerBuffType(s, errors, "Param3", s.TriggerParam3);
            TriggerBuffType(s, errors, "Param4", s.TriggerParam4);
            break;
        case ESkillTrigger::KillEnemy:
            TriggerBuffType(s, errors, "Param3", s.TriggerParam3);
            TriggerBullet(s, errors, "Param4", s.TriggerParam4);
            break;
        case ESkillTrigger::KillEnemyViaBuff:
            // The buff type is required for this trigger, and TriggerBuffType lets 0 pass, so the
            // missing case needs its own line. The two cannot both fire: 0 gives the first
            // finding, a positive but undefined type the second.
            if (!(s.TriggerParam2 > 0)) Trigger(s, errors, "buffType为0?");
            TriggerBuffType(s, errors, "Param2", s.TriggerParam2);
            break;
        case ESkillTrigger::OnMove1M:
        case ESkillTrigger::OnNearbyHatred:
            if (!(s.TriggerParam2 > 0)) Trigger(s, errors, "Param2 <= 0?");
            break;
        case ESkillTrigger::OnCrit:
            // The text says Param3; the bullet of this trigger is its fourth parameter.
            TriggerBullet(s, errors, "Param3", s.TriggerParam4);
            break;
        default:
            break;
    }
}

// Besides checking distances, this ties targets to triggers: a target such as the creature a
// bullet hit exists only when the matching trigger has fired.
void TableCheck::CheckSkillTarget(const SkillDeploy& s, ErrorList& errors) {
    switch (s.TargetMethod) {
        case ESkillTarget::None:
            Target(s, errors, ", TargetMethod = None ? ");
            break;
        case ESkillTarget::NearEnemy:
            if (!(s.TargetParam1 > 0)) Target(s, errors, ", 距离 <= 0 ?");
            break;
        case ESkillTarget::NearEnemyRandomPoint:
            if (!(s.TargetParam1 > 0)) Target(s, errors, ", Param1 <= 0?");
            if (s.TargetParam2 > s.TargetParam3) {
                if (!(s.TriggerParam2 > 0)) Target(s, errors, ", Param2 最远距离 < 最近距离?");
                if (!(s.TargetParam3 > 0)) Target(s, errors, ", Param3 最远距离 <= 0 ?");
            }
            break;
        case ESkillTarget::RandomEnemy:
        case ESkillTarget::RandomPoint:
        case ESkillTarget::SelfFaceForward:
        case ESkillTarget::SelfBackForward:
        case ESkillTarget::SelfLeftForward:
        case ESkillTarget::SelfRightForward:
        case ESkillTarget::SelfMoveForward:
        case ESkillTarget::ScreenForward:
            if (s.TargetParam1 > s.TargetParam2) {
                if (!(s.TriggerParam1 > 0)) Target(s, errors, ", 最远距离 < 最近距离?");
                if (!(s.TargetParam2 > 0)) Target(s, errors, ", 最远距离 <= 0 ?");
            }
            break;
        case ESkillTarget::BulletHitCreature:
            // TargetPair gets the result of the comparison, not the trigger itself, which lets
            // KilledEnemy below accept two triggers through the same helper.
            TargetPair(s, errors, s.TriggerMethod == ESkillTrigger::BulletHitEnemy, "BulletHitEnemy");
            break;
        case ESkillTarget::BulletExplosionPos:
            TargetPair(s, errors, s.TriggerMethod == ESkillTrigger::OnBulletExplosion, "OnBulletExplosion");
            break;
        case ESkillTarget::SummonHitCreature:
            TargetPair(s, errors, s.TriggerMethod == ESkillTrigger::SummonHitEnemy, "SummonHitEnemy");
            break;
        case ESkillTarget::AddedBuffEnemy:
            TargetPair(s, errors, s.TriggerMethod == ESkillTrigger::AddBuffToEnemy, "AddBuffToEnemy");
            break;
        case ESkillTarget::KilledEnemy:
            // Either kill trigger supplies the victim, so one of the two is enough and the finding
            // names both.
            TargetPair(s, errors,
                       s.TriggerMethod == ESkillTrigger::KillEnemy || s.TriggerMethod == ESkillTrigger::KillEnemyViaBuff,
                       "KillEnemy 或 KillEnemyViaBuff");
            break;
        case ESkillTarget::BulletBouncePos:
            TargetPair(s, errors, s.TriggerMethod == ESkillTrigger::OnBulletBounce, "OnBulletBounce");
            break;
        case ESkillTarget::SummonedMonster:
            TargetPair(s, errors, s.TriggerMethod == ESkillTrigger::OnSummonMonster, "OnSummonMonster");
            break;
        // Targets without a case, SelfCircle and CritPos among them, have no parameter or pairing
        // rule and pass.
        default:
            break;
    }
}

// CastParam1 is read as a bullet id for the Bullet method alone; for other methods it is not
// looked at. With Bullet the id is required, so 0 is looked up as well.
void TableCheck::CheckSkillCast(const SkillDeploy& s, ErrorList& errors) {
    if (s.CastMethod == ESkillCast::None) {
        errors.push_back(fmt::format("Skill.tab 配置错误, id:{0} CastMethod:{1}, CastMethod = None ? ", s.id,
                                     Name(s.CastMethod)));
    } else if (s.CastMethod == ESkillCast::Bullet && !Has<BulletDeploy>(s.CastParam1)) {
        errors.push_back(fmt::format("Skill.tab 配置错误, id:{0} CastMethod:{1}, param1 配置的子弹ID不存在:{2}", s.id,
                                     Name(s.CastMethod), Number(s.CastParam1)));
    }
}

// Called once for each end-action column of a skill. Two kinds of id test appear below: a bare
// lookup makes the parameter required, and a lookup behind "> 0" makes it optional, with zero or
// less meaning unset.
void TableCheck::CheckSkillEndAction(const SkillDeploy& deploy, std::string_view columnName, ESkillAction action,
                                     double p1, double p2, double p3, double p4, ErrorList& errorList) {
    const ActionRule rule{deploy, columnName, action, errorList};
    // The result is a temporary string passed on as a view. That holds because Finding formats it
    // before the calling statement ends; keeping the view for later would leave it dangling.
    auto with = [](std::string_view text, double value) { return std::string(text) + Number(value); };
    switch (action) {
        case ESkillAction::BindBullet:
            if (!Has<BulletDeploy>(p1)) rule.Finding("BulletId 不存在");
            // Independent of the bullet lookup, so one action can report both a missing bullet and
            // an unfit target.
            if (rule.PointTarget()) rule.Finding(kPositionBuff);
            break;
        // All four parameters are required here: bullet, two positive numbers and an effect.
        case ESkillAction::ShootLaser:
            if (!Has<BulletDeploy>(p1)) rule.Finding(with("param1 配置的BulletId不存在:", p1) + "?");
            rule.Positive(p2, "param2 <= 0?");
            rule.Positive(p3, "param3 <= 0?");
            if (!Has<ResourceDeploy>(p4)) rule.Finding(with("param4 配置的特效ID不存在:", p4));
            break;
        case ESkillAction::Explosion:
        case ESkillAction::CircleBullet:
            if (!Has<BulletDeploy>(p1)) rule.Finding("BulletId 不存在");
            // The shared case checks the bullet for both actions; p3 is a bullet count for
            // CircleBullet alone, so Explosion rows may leave it at 0.
            if (action == ESkillAction::CircleBullet) rule.Positive(p3, "子弹数量 <= 0?");
            break;
        case ESkillAction::AddBuff:
            if (!Has<BuffDeploy>(p1)) rule.Finding("BuffId 不存在");
            // A non-zero p3 lifts the ban on position targets. It is truncated first, so 0.5 still
            // counts as 0 and the finding appears.
            if (rule.PointTarget() && ToId(p3) == 0) rule.Finding(kPositionBuff);
            break;
        case ESkillAction::AddRandomBuff: {
            // Each finding shows the value of the parameter it names.
            const double params[] = {p1, p2, p3, p4};
            for (int i = 0; i < 4; ++i)
                if (params[i] > 0 && !Has<BuffDeploy>(params[i]))
                    rule.Finding(with(fmt::format("param{0}: BuffId不存在", i + 1), params[i]));
            if (rule.PointTarget()) rule.Finding(kPositionBuff);
            break;
        }
        case ESkillAction::AddBuffRange:
            if (p1 > 0 && !Has<BuffDeploy>(p1)) rule.FindingWithPrefix("1", with("param1: BuffId不存在", p1));
            break;
        case ESkillAction::RemoveBuff:
            if (!Has<BuffDeploy>(p1)) rule.Finding("BuffId 不存在");
            // The same exception as in AddBuff, but here the parameter that lifts the ban is p2,
            // not p3.
            if (rule.PointTarget() && ToId(p2) == 0) rule.Finding(kPositionBuff);
            break;
        case ESkillAction::CastSkill:
            if (!Has<SkillDeploy>(p1)) rule.Finding("SkillId 不存在");
            break;
        case ESkillAction::CastSkillRandom: {
            const double params[] = {p1, p2, p3, p4};
            // Follows the slot pattern of AddRandomBuff, without the position rule: a skill can be
            // cast from a position target too.
            for (int i = 0; i < 4; ++i)
                if (params[i] > 0 && !Has<SkillDeploy>(params[i]))
                    rule.Finding(with(fmt::format("param{0} 配置的skillID不存在:", i + 1), params[i]) + "?");
            break;
        }
        case ESkillAction::Cure:
            if (rule.PointTarget()) rule.Finding("当前技能配置的TargetMethod 为 Position, 无法进行加血");
            break;
        case ESkillAction::PlayEffect:
            if (!Has<ResourceDeploy>(p1)) rule.Finding("param1: ResourceId 不存在");
            break;
        case ESkillAction::Dash:
            // Effect and follow-up skill are both optional, so a plain dash with 0 in each gives
            // no finding.
            if (p2 > 0 && !Has<ResourceDeploy>(p2)) rule.Finding("Param2: ResourceId 不存在");
            if (p4 > 0 && !Has<SkillDeploy>(p4)) rule.Finding("Param4: SkillId 不存在");
            break;
        case ESkillAction::SummonMonster:
            if (!Has<MonsterDeploy>(p1)) rule.Finding("Param1: MonsterId 不存在");
            break;
        case ESkillAction::DirectDamage:
            if (p2 > 0 && !Has<ResourceDeploy>(p2)) rule.Finding("param2: ResourceId 不存在");
            if (p3 > 0 && !Has<ResourceDeploy>(p3)) rule.Finding("param3: ResourceId 不存在");
            break;
        case ESkillAction::DamageAoe:
            if (!Has<BulletDeploy>(p1)) rule.Finding(with("param1: BulletId不存在", p1));
            break;
        case ESkillAction::StopMove:
            // p3 lifts the ban here as in AddBuff, but it is compared without truncation, so 0.5
            // is enough. The delay in p1 is checked whatever the target.
            if (rule.PointTarget() && p3 == 0)
                rule.Finding("当前技能配置的TargetMethod 为 Position, 无法 StopMove");
            rule.Positive(p1, "param1: 延迟时间 <= 0?");
            break;
        case ESkillAction::WarningLine:
        case ESkillAction::WarningCircle:
            // The warning time must be positive and the effect that shows it must exist; neither
            // may be left unset.
            rule.Positive(p1, "param1: 预警 <= 0?");
            if (!Has<ResourceDeploy>(p2)) rule.Finding("param2: ResourceId 不存在");
            break;
        case ESkillAction::AbsorbEnemy:
        case ESkillAction::Taunt:
            rule.Positive(p1, "param1: radius <= 0?");
            break;
        case ESkillAction::Hatch:
            if (!Has<MonsterDeploy>(p1)) rule.Finding(with("param1: MonsterId不存在： ", p1));
            break;
        case ESkillAction::AddExtraHp:
        case ESkillAction::TheWorld:
        case ESkillAction::PlayAnimation:
            rule.Positive(p1, "param1 <= 0?");
            break;
        case ESkillAction::AddShield:
            // The shield's effect is optional, in contrast to PlayEffect, where the resource is
            // the whole action and a 0 is looked up.
            if (p3 > 0 && !Has<ResourceDeploy>(p3)) rule.Finding(with("param3: Resource不存在： ", p3));
            break;
        case ESkillAction::DropItem:
            if (!Has<DropItemDeploy>(p1)) rule.Finding(with("DropItemId 不存在:", p1));
            break;
        case ESkillAction::PlaySound:
            if (!Has<SoundDeploy>(p1)) rule.Finding(with("SoundId 不存在:", p1));
            break;
        case ESkillAction::AddSkill:
        case ESkillAction::UnbindSkill:
            if (!Has<SkillDeploy>(p1)) rule.Finding(with("SkillId不存在:", p1));
            break;
        case ESkillAction::PlayEffectPrefabSlot:
            if (!Has<ResourceDeploy>(p1)) rule.Finding(with("param1: Resource不存在： ", p1));
            break;
        case ESkillAction::ShootBulletPrefabSlot:
            if (!Has<BulletDeploy>(p1)) rule.Finding(with("param1: Bullet不存在： ", p1));
            break;
        case ESkillAction::ChangeScale:
            // Zero is the one value refused; negative numbers pass this rule.
            if (p1 == 0) rule.Finding("param1 == 0?");
            break;
        case ESkillAction::SpawnFormation:
            if (!Has<MonsterDeploy>(p1)) rule.Finding(with("param1 MonsterId不存在:", p1));
            break;
        // Actions without a case pass unchecked, so a new action whose parameters hold ids needs a
        // case above.
        default:
            break;
    }
}

// The plain opposite of IsPointTarget, so the two cannot disagree. ActionRule::PointTarget negates
// it once more to get back to the position question.
bool TableCheck::CheckIsCreatureTargetMethod(const SkillDeploy& deploy) { return !IsPointTarget(deploy.TargetMethod); }

}  // namespace app
