/*
 * Works out where each cast of a skill goes. OnUpdate packs the shared inputs into one TargetJob
 * and runs it over the skills in parallel. For a skill, the job loads the config row, fixes the
 * start point and buff values in a Visit, then takes the due tags out of the buffer one by one. In
 * each cast Override has the first try and Method applies the row's own rule; the targets they
 * find go through Add to the command writer. Tags still waiting out a delay stay buffered for a
 * later pass.
 */
#include "battle/Skill/SkillTargetSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/Debug/Dbg.h"
#include "app/Game/BuffType.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/SkillHelper.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using app::BuffType;
using app::ESkillTarget;
using app::ESkillTrigger;
using app::MathHelper;
using platform::ecs::Buffer;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;
using platform::engine::float3;
using platform::engine::float4;

namespace {

// Lists reused by every visit on a worker thread, so the pass allocates only while they first grow.
struct Scratch {
    // Overlap's result, handed out by reference, so the next Overlap call on the same thread
    // overwrites it. Finish with one search before starting another.
    std::vector<Entity> Found;
    // Enemies RandomEnemy has already picked for the current tag. It is cleared per tag and not
    // per cast, which is how the casts of one tag spread over different enemies.
    std::vector<Entity> Chosen;
    // Working list of ByHp and RandomEnemy, each of which clears it first. It has to be separate
    // from Found because both fill it while looping over Overlap's result.
    std::vector<Entity> Candidates;
};
Scratch& ThreadScratch() {
    // One instance per thread, so workers do not share these lists and need no lock around them.
    thread_local Scratch scratch;
    return scratch;
}

// One const job serves all workers of a pass. What differs per skill travels in a Visit, so the
// methods can run side by side as long as they change only the visited skill, the thread's scratch
// lists and what the writer records.
struct TargetJob {
    float4 ScreenBound;
    float CurrTime;
    bool InMonsterPause;
    Entity Cache;
    Entity Hero;
    const platform::physics::PhysicsWorld* Physics;
    const SkillLookups& L;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;

    // The references point at the skill's components and at locals of operator(), so a Visit must
    // not outlive that call.
    struct Visit {
        Entity Skill;
        int32_t Key;
        Entity Owner;
        const CreatureProperties& OwnerProps;
        SkillProperties& P;
        app::RandomSeed& Random;
        const SkillConfig& Row;
        // Copied once per visit. Forward may rewrite P.StartInfo.StartPos, and this copy keeps the
        // remaining casts of the visit at the original start.
        float3 Start;
        float DistFactor;
        int32_t CountAdd;
    };

    // Null means the entity has no position; most rules use that as their test for a usable
    // target.
    const float3* Pos(Entity e) const { return L.Position(e); }

    void Add(const Visit& v, float3 pos, Entity target, float3 forward = {}) const { Add(v, v.Start, pos, target, forward); }
    // Goes through the command writer under the visited skill's key instead of touching the target
    // buffer directly. The append and the enable belong together, so new rules should add their
    // targets through here.
    void Add(const Visit& v, float3 start, float3 pos, Entity target, float3 forward) const {
        SkillTargetBuffer entry;
        entry.StartPos = start;
        entry.Pos = pos;
        entry.Entity = target;
        entry.CreateTime = CurrTime;
        entry.Forward = forward;
        Writer.AppendToBuffer(v.Key, v.Skill, entry);
        Writer.SetBufferEnabled<SkillTargetBuffer>(v.Key, v.Skill, true);
    }

    // Applies the SkillTargetDist buff factor to a distance. Not every radius passes through it:
    // Ring uses its radii raw, and NearEnemyCircle, NearEnemyRandomPoint and FarEnemy search with
    // the raw Param1.
    float Scaled(const Visit& v, float d) const { return BuffHelper::CalcFactor(d, v.DistFactor); }
    // A (min, max) parameter pair; both 0 reads as max 0.01.
    static void Pair(double p1, double p2, float& min, float& max) {
        min = MathHelper::ToFloat(p1);
        max = MathHelper::ToFloat(p2);
        // Only a pair of two zeros is replaced. Parameters 5 and 0 stay min 5 and max 0.
        if (min == 0 && max == 0) max = 0.01f;
    }

    // True only when the enemy found also has a position, so callers may dereference Pos(found)
    // without testing it. Without a physics world the search fails and the caller adds no target.
    bool Nearest(const Visit& v, float3 at, float radius, Entity& found) const {
        found = Entity::Null();
        if (!Physics) return false;
        return PhysicsHelper::GetNearestEnemy(v.Owner, *Physics, at, radius, L.CreatureTags, L.Deads,
                                              L.AutoTargetBans, v.P.AtkValue.Team, found, app::EHitRule::Enemy) &&
               Pos(found);
    }
    // Keeps the same promise as Nearest: on true, the enemy found has a position.
    bool Farthest(const Visit& v, float3 at, float radius, Entity& found) const {
        found = Entity::Null();
        if (!Physics) return false;
        return PhysicsHelper::GetFarEnemy(v.Owner, *Physics, at, radius, L.CreatureTags, L.Deads, L.AutoTargetBans,
                                          v.P.AtkValue.Team, found, app::EHitRule::Enemy) &&
               Pos(found);
    }
    // Takes no auto-target bans, unlike the two searches above, so ByHp and RandomEnemy test
    // Targetable themselves. The result is the thread's Found list, empty when there is no physics
    // world.
    std::vector<Entity>& Overlap(const Visit& v, float3 at, float radius) const {
        std::vector<Entity>& found = ThreadScratch().Found;
        found.clear();
        if (Physics)
            PhysicsHelper::OverlapEnemies(v.Owner, *Physics, at, radius, L.CreatureTags, L.Deads, v.P.AtkValue.Team,
                                          app::EHitRule::Enemy, found);
        return found;
    }
    bool Targetable(Entity e) const { return !L.AutoTargetBans.IsEnabled(e); }

    // The summon parent's position when `wanted` and it has one.
    const float3* ParentPos(const Visit& v, bool wanted) const {
        // Null both when the parent is not wanted and when it has no position, so callers fall
        // back to the visit's start with a single test.
        return wanted ? Pos(v.OwnerProps.SummonParent) : nullptr;
    }

    // Spreads the points evenly in angle and draws a fresh radius for each. With Param3 4 and a
    // count buff of 2, n is 6, the step is 60, and the points lie at 0, 60, 120, 180, 240 and 300
    // degrees.
    void Ring(const Visit& v, float3 centre) const {
        const SkillTargetConfig& t = v.Row.Target;
        // The floor of 1 covers the configured count only, before the buff is added. Param3 1 with
        // a buff of -1 therefore gives n = 0, and the loop below still places one point.
        const int32_t n = std::max(MathHelper::ToInt(t.Param3), 1) + v.CountAdd;
        if (n < 0) return;  // a count buff below -1 leaves no point at all
        const float r1 = MathHelper::ToFloat(t.Param1);
        // Raising r2 to at least r1 lets a row leave Param2 at 0 for a fixed radius: Param1 3 and
        // Param2 0 give a radius of 3 at every point.
        const float r2 = std::max(r1, MathHelper::ToFloat(t.Param2));
        const float step = 360.0f / static_cast<float>(n);
        for (int32_t l = 0; l < std::max(n, 1); ++l) {
            // The first point lies at 0 even for n = 0, whose infinite step times 0 is no angle.
            const float angle = l == 0 ? 0.0f : step * static_cast<float>(l);
            if (angle >= 360.0f) break;
            const float r = r1 + (r2 - r1) * v.Random.NextFloat();
            Add(v, centre + MathHelper::GetCirclePos(angle, r), Entity::Null());
        }
    }

    void Summons(const Visit& v) const {
        const SkillTargetConfig& t = v.Row.Target;
        // Param2 of 1 reads the summon parent's list, so a summon can target the parent's other
        // summons. The offset further down is still measured from the skill's owner, not from the
        // parent.
        const Entity holder = MathHelper::ToInt(t.Param2) == 1 ? v.OwnerProps.SummonParent : v.Owner;
        const auto summons = L.Summons.TryGet(holder);
        // A holder without a summon list yields no targets.
        if (!summons.IsCreated()) return;
        const int32_t monsterId = MathHelper::ToInt(t.Param1);
        const float back = MathHelper::ToFloat(t.Param3);
        for (const SummonEntities& s : summons) {
            const MonsterProperties* monster = L.Rules.Monsters.TryGet(s.Value);
            const float3* at = Pos(s.Value);
            // Listed entities without monster data or a position are passed over. A Param1 of 0
            // accepts every monster id.
            if (!monster || (monsterId != 0 && monster->Id != monsterId) || !at) continue;
            if (back == 0) {
                Add(v, *at, s.Value);
                continue;
            }
            const float3* owner = Pos(v.Owner);
            if (!owner) continue;
            // Places the point on the far side of the owner, opposite the summon. With the owner
            // at x 0, the summon at x 3 and back 2, the direction is 1 and the point lands at x
            // -2. It is a bare position, so no entity goes with it.
            Add(v, *owner - Normalize(*at - *owner) * back, Entity::Null());
        }
    }

    // The lowest (or highest) hit points among the targetable enemies farther than min and within
    // max of the centre.
    bool ByHp(const Visit& v, float3 centre, float min, float max, bool highest, Entity& picked) const {
        std::vector<Entity>& best = ThreadScratch().Candidates;
        best.clear();
        int32_t bestHp = 0;
        for (const Entity e : Overlap(v, centre, max)) {
            const float3* at = Pos(e);
            const CreatureProperties* c = L.Rules.Creatures.TryGet(e);
            // The distance must exceed min strictly, so with min 0 an enemy exactly on the centre
            // is left out.
            if (!at || !Targetable(e) || !(MathHelper::Distance(*at, centre) > min) || !c) continue;
            // A strictly better value restarts the list and an equal one joins it. Looking for the
            // lowest among 50, 30 and 30, the list holds the first enemy, is cleared at the
            // second, and ends with the two at 30.
            if (best.empty() || (highest ? c->CurHp > bestHp : c->CurHp < bestHp)) {
                best.clear();
                bestHp = c->CurHp;
            }
            if (c->CurHp == bestHp) best.push_back(e);
        }
        if (best.empty()) return false;
        // Ties are settled by chance. The empty check has to come first, as an empty list has no
        // index to draw.
        picked = best[v.Random.NextIndex(static_cast<uint32_t>(best.size()))];
        return true;
    }

    // Param3 of 1 measures from the summon parent. ByHp keeps only enemies with a position, so its
    // pick can be dereferenced through Pos.
    void HpRule(const Visit& v, bool highest) const {
        const SkillTargetConfig& t = v.Row.Target;
        float min = 0, max = 0;
        Pair(t.Param1, t.Param2, min, max);
        const float3* parent = ParentPos(v, MathHelper::ToInt(t.Param3) == 1);
        Entity e;
        if (ByHp(v, parent ? *parent : v.Start, Scaled(v, min), Scaled(v, max), highest, e)) Add(v, *Pos(e), e);
    }

    // Picks at random among the enemies that earlier casts of the same tag have not taken. With
    // enemies A and B and three casts, the first two take one each; the third finds no candidate
    // and depends on Param3 for a repeat.
    void RandomEnemy(const Visit& v, std::vector<Entity>& chosen) const {
        const SkillTargetConfig& t = v.Row.Target;
        float min = 0, max = 0;
        Pair(t.Param1, t.Param2, min, max);
        min = Scaled(v, min);
        max = Scaled(v, max);
        const float3* parent = ParentPos(v, MathHelper::ToInt(t.Param6) == 1);
        const float3 centre = parent ? *parent : v.Start;
        const BuffType banned = static_cast<BuffType>(MathHelper::ToInt(t.Param7));
        std::vector<Entity>& candidates = ThreadScratch().Candidates;
        candidates.clear();
        Entity lastSeen = Entity::Null();
        for (const Entity e : Overlap(v, centre, max)) {
            const float3* at = Pos(e);
            if (!at || !Targetable(e)) continue;
            if (MathHelper::ToInt(t.Param7) != 0 && BuffHelper::CheckHasBuffType(banned, e, L.Rules)) continue;
            // Squared values are compared on both sides, and an enemy at exactly min is excluded:
            // a scaled min of 3 rejects a squared distance of 9 and accepts 10.
            if (MathHelper::DistanceSq(*at, centre) <= min * min) continue;
            // Recorded before the duplicate check, so the fallback below has an enemy that passed
            // the filters even when all of them were already chosen.
            lastSeen = e;
            if (std::find(chosen.begin(), chosen.end(), e) == chosen.end()) candidates.push_back(e);
        }
        // With Param3 of 1 the casts do not share enemies, and once these run out the remaining
        // casts get no target. Otherwise the last enemy seen is used again.
        if (candidates.empty() && MathHelper::ToInt(t.Param3) != 1 && lastSeen != Entity::Null())
            candidates.push_back(lastSeen);
        if (candidates.empty()) return;
        const Entity picked = candidates[v.Random.NextIndex(static_cast<uint32_t>(candidates.size()))];
        chosen.push_back(picked);
        const float3* at = Pos(picked);
        if (!at) {
            app::Dbg::LogError("TargetMethod RandomEnemy 随出来的目标没有Transform?");
            return;
        }
        // With Param4 of 1 the entry holds a scattered position and no entity, so it is not tied
        // to the picked enemy.
        if (MathHelper::ToInt(t.Param4) == 1) {
            const float spread = MathHelper::ToFloat(t.Param5);
            Add(v, MathHelper::RandomRangePos(v.Random, *at, -spread, spread), Entity::Null());
        } else {
            Add(v, *at, picked);
        }
    }

    void Forward(const Visit& v, ESkillTarget method) const {
        const CreatureForward* forward = L.Forwards.TryGet(v.Owner);
        if (!forward) {
            app::Dbg::LogError("Skill Target Error, no Component CreatureForward");
            return;
        }
        const SkillTargetConfig& t = v.Row.Target;
        // Drawn ahead of the branches, so the distance takes the first random number of this call
        // and the optional sideways spread takes the second.
        const float r1 = v.Random.NextFloat();
        float3 d = forward->FaceForward;
        // SelfFaceForward may aim whatever its parameters, SelfMoveForward only with a positive
        // Param4, and the back, left and right variants do not aim at all.
        bool aim = method == ESkillTarget::SelfFaceForward;
        switch (method) {
            case ESkillTarget::SelfBackForward: d = -forward->FaceForward; break;
            case ESkillTarget::SelfLeftForward: d = MathHelper::RotateForward(forward->FaceForward, 90); break;
            case ESkillTarget::SelfRightForward: d = MathHelper::RotateForward(forward->FaceForward, -90); break;
            case ESkillTarget::SelfMoveForward:
                d = forward->MoveForward;
                aim = t.Param4 > 0;
                break;
            default: break;
        }
        const PlayerProperties* player = L.Players.TryGet(v.Owner);
        // Aim assist needs player data with a positive AimAngle; an owner without it keeps the
        // plain direction from the same row.
        if (aim && player && player->AimAngle > 0) {
            float bestAngle = std::numeric_limits<float>::max();
            float bestDist = std::numeric_limits<float>::max();
            bool found = false;
            float3 aimed;
            for (const Entity e : Overlap(v, v.Start, MathHelper::ToFloat(t.Param4))) {
                const float3* at = Pos(e);
                if (!at) continue;
                const float a = MathHelper::Angle(d, *at - v.Start);
                // AimAngle is the full width of the cone, hence the half: an AimAngle of 60 admits
                // enemies less than 30 degrees off the direction.
                if (!(a < player->AimAngle * 0.5f && a < bestAngle)) continue;
                const float dist = MathHelper::Distance(v.Start, *at);
                if (dist < bestDist) {
                    bestDist = dist;
                    aimed = *at - v.Start;
                    found = true;
                }
                bestAngle = a;
            }
            // Left at its length on purpose: the distance below is then a share of the aimed
            // enemy's distance, and the content is tuned to it.
            if (found) d = aimed;
        }
        float min = 0, max = 0;
        Pair(t.Param1, t.Param2, min, max);
        // For a direction of length 1 this is a distance in world units. After aiming at an enemy
        // 6 units away, a value of 0.5 ends 3 units out.
        const float dist = Scaled(v, min) + (Scaled(v, max) - Scaled(v, min)) * r1;
        const float spread = MathHelper::ToFloat(t.Param3);
        if (spread > 0) {
            // Maps the draw onto -spread to spread: with spread 2, a draw of 0.25 gives -1 and a
            // draw of 0.5 gives 0.
            const float s = 2 * spread * v.Random.NextFloat() - spread;
            const float3 moved = v.Start + MathHelper::RotateForward(d, -90) * s;
            // Start and target shift sideways by the same amount, so the path stays parallel to
            // the direction. The new start is also stored on the skill, keeping it in step with
            // the entry added next.
            v.P.StartInfo.StartPos = moved;
            Add(v, moved, moved + d * dist, Entity::Null(), {});
        } else {
            Add(v, v.Start + d * dist, Entity::Null());
        }
    }

    void ScreenForward(const Visit& v) const {
        const CreatureForward* forward = L.Forwards.TryGet(v.Owner);
        if (!forward) {
            app::Dbg::LogError("Skill Target Error, no Component CreatureForward");
            return;
        }
        const SkillTargetConfig& t = v.Row.Target;
        // The 0.2 default and the lift of max to min both come before scaling. Param1 0 with
        // Param2 0 gives 0.2 for both, which the distance factor then changes alike.
        float min = t.Param1 > 0 ? MathHelper::ToFloat(t.Param1) : 0.2f;
        float max = MathHelper::ToFloat(t.Param2);
        if (max < min) max = min;
        min = Scaled(v, min);
        max = Scaled(v, max);
        // Turns the pattern to the side the owner looks at, 270 degrees for left and 90 for right.
        // Param7 of 1 keeps the configured angle whichever way the owner looks.
        const float side = MathHelper::ToInt(t.Param7) == 1 ? 0.0f : (forward->LookingLeft ? 270.0f : 90.0f);
        // Brings the sum back under a full turn: Param3 300 when looking right gives 390, which
        // becomes 30.
        const float base = std::fmod(MathHelper::ToFloat(t.Param3) + side, 360.0f);
        // There is no extra floor after the buff here, unlike in Ring. One configured point with a
        // count buff of -1 gives 0, and the loop adds nothing.
        const int32_t n = std::max(MathHelper::ToInt(t.Param6), 1) + v.CountAdd;
        const float lo = MathHelper::ToFloat(t.Param4);
        const float hi = MathHelper::ToFloat(t.Param5);
        for (int32_t l = 0; l < n; ++l) {
            // Even slots plus a separate jitter for each point. With base 90, n 4, lo -10 and hi
            // 10, the second point starts at 180 and falls between 170 and 190.
            const float angle = base + 360.0f / static_cast<float>(n) * static_cast<float>(l) +
                                lo + (hi - lo) * v.Random.NextFloat();
            const float d = min + (max - min) * v.Random.NextFloat();
            Add(v, v.Start + MathHelper::Angle2Forward(angle) * d, Entity::Null(), forward->FaceForward);
        }
    }

    void ScreenEdge(const Visit& v) const {
        const SkillTargetConfig& t = v.Row.Target;
        const float4 b = ScreenBound;
        // The bound is read as one corner in x and y and the opposite corner in z and w. Bounds of
        // -8 and 8 give a middle of 0.
        const float midX = b.x + std::fabs(b.z - b.x) * 0.5f;
        const float midY = b.y + std::fabs(b.w - b.y) * 0.5f;
        const int32_t edge = MathHelper::ToInt(t.Param1);
        const float offset = MathHelper::ToFloat(t.Param2);
        const float spacing = MathHelper::ToFloat(t.Param4);
        float3 first;
        // Edges 0 and 1 lie at the two y bounds and run along x; 2 and every other value lie at
        // the x bounds and run along y. The shift in the loop has to follow the same split.
        if (edge == 0) first = {midX + offset, b.y, 0};
        else if (edge == 1) first = {midX + offset, b.w, 0};
        else if (edge == 2) first = {b.x, midY + offset, 0};
        else first = {b.z, midY + offset, 0};
        // The count is used as configured, without the count buff. With the middle at 0, Param2
        // -2, Param3 3 and Param4 2, the points lie at -2, 0 and 2 along the edge.
        const int32_t count = std::max(MathHelper::ToInt(t.Param3), 1);
        for (int32_t k = 0; k < count; ++k) {
            const float shift = static_cast<float>(k) * spacing;
            const float3 at = edge == 0 || edge == 1 ? first + float3{shift, 0, 0} : first + float3{0, shift, 0};
            Add(v, at, Entity::Null());
        }
    }

    // The tag's entity, when the tag came from `trigger` and the entity has a position.
    void TagEntity(const Visit& v, const SkillTargetTags& tag, bool matches) const {
        if (!matches) return;
        if (const float3* at = Pos(tag.EntityValue)) Add(v, *at, tag.EntityValue);
    }
    // Passes on the recorded position alone, without the tag's entity. A tag from another trigger
    // or with an invalid position adds nothing.
    void TagPos(const Visit& v, const SkillTargetTags& tag, ESkillTrigger trigger) const {
        if (tag.TriggerType == trigger && MathHelper::IsValid(tag.PosValue)) Add(v, tag.PosValue, Entity::Null());
    }

    // Runs once per cast, so a rule with random draws gives each cast its own result. Finding no
    // target is a normal outcome: nothing is added, and the tag still counts as a handled trigger.
    void Method(const Visit& v, const SkillTargetTags& tag, std::vector<Entity>& chosen) const {
        const SkillTargetConfig& t = v.Row.Target;
        const ESkillTrigger from = tag.TriggerType;
        Entity e;
        switch (t.Method) {
            case ESkillTarget::None: app::Dbg::LogError("SkillTarget沒配置, id:{0}", v.P.Id); return;
            // The start entity is passed on even when it has no position and the start came from
            // the stored StartPos.
            case ESkillTarget::Self: Add(v, v.Start, v.P.StartInfo.StartEntity); return;
            case ESkillTarget::SelfCircle:
                if (const float3* at = Pos(v.Owner)) Ring(v, *at);
                return;
            case ESkillTarget::SelfSummon: Summons(v); return;
            case ESkillTarget::NearEnemy: {
                const float3* parent = ParentPos(v, MathHelper::ToInt(t.Param2) == 1);
                if (Nearest(v, parent ? *parent : v.Start, Scaled(v, MathHelper::ToFloat(t.Param1)), e))
                    Add(v, *Pos(e), e);
                return;
            }
            case ESkillTarget::NearEnemyCircle: {
                if (!Nearest(v, v.Start, MathHelper::ToFloat(t.Param1), e)) return;
                const float3 centre = *Pos(e);
                // Without Ring's extra handling, a total of 0 or less gives no points. The radii
                // are also taken as configured, so r1 may be larger than r2.
                const int32_t n = std::max(MathHelper::ToInt(t.Param4), 1) + v.CountAdd;
                const float r1 = MathHelper::ToFloat(t.Param2);
                const float r2 = MathHelper::ToFloat(t.Param3);
                for (int32_t l = 0; l < n; ++l) {
                    const float r = r1 + (r2 - r1) * v.Random.NextFloat();
                    const float angle = 360.0f / static_cast<float>(n) * static_cast<float>(l);
                    Add(v, centre + MathHelper::GetCirclePos(angle, r), Entity::Null());
                }
                return;
            }
            case ESkillTarget::NearEnemyRandomPoint: {
                // The search uses the raw Param1, while the offset from the enemy found is scaled
                // by the distance factor.
                if (!Nearest(v, v.Start, MathHelper::ToFloat(t.Param1), e)) return;
                float min = 0, max = 0;
                Pair(t.Param2, t.Param3, min, max);
                min = Scaled(v, min);
                max = Scaled(v, max);
                const float angle = v.Random.NextFloat() * 360.0f;
                const float d = min + (max - min) * v.Random.NextFloat();
                Add(v, *Pos(e) + MathHelper::Angle2Forward(angle) * d, Entity::Null());
                return;
            }
            case ESkillTarget::BornPosCircle:
                if (const MonsterProperties* m = L.Rules.Monsters.TryGet(v.Owner))
                    Ring(v, m->BornPos + float3{0, MathHelper::ToFloat(t.Param4), 0});
                return;
            case ESkillTarget::FarEnemy: {
                // The flag decides two things: where the search is centred, and whether the entry
                // names the enemy. With Param2 of 1 only the position is kept, even if the parent
                // has none and the search ran from the visit's start.
                const bool fromParent = MathHelper::ToInt(t.Param2) == 1;
                const float3* parent = ParentPos(v, fromParent);
                if (Farthest(v, parent ? *parent : v.Start, MathHelper::ToFloat(t.Param1), e))
                    Add(v, *Pos(e), fromParent ? Entity::Null() : e);
                return;
            }
            case ESkillTarget::RandomEnemy: RandomEnemy(v, chosen); return;
            case ESkillTarget::MinHpEnemy: HpRule(v, false); return;
            case ESkillTarget::MaxHpEnemy: HpRule(v, true); return;
            case ESkillTarget::RandomPoint: {
                float min = 0, max = 0;
                Pair(t.Param1, t.Param2, min, max);
                min = Scaled(v, min);
                max = Scaled(v, max);
                const float angle = v.Random.NextFloat() * 360.0f;
                // The distance is drawn evenly between min and max, not by area, so the points lie
                // denser toward the centre.
                const float d = min + (max - min) * v.Random.NextFloat();
                Add(v, v.Start + MathHelper::Angle2Forward(angle) * d, Entity::Null());
                return;
            }
            case ESkillTarget::BulletHitCreature: TagEntity(v, tag, from == ESkillTrigger::BulletHitEnemy); return;
            case ESkillTarget::BulletExplosionPos: TagPos(v, tag, ESkillTrigger::OnBulletExplosion); return;
            case ESkillTarget::CritPos: TagPos(v, tag, ESkillTrigger::OnCrit); return;
            case ESkillTarget::SummonHitCreature: TagEntity(v, tag, from == ESkillTrigger::SummonHitEnemy); return;
            case ESkillTarget::AddedBuffEnemy: TagEntity(v, tag, from == ESkillTrigger::AddBuffToEnemy); return;
            case ESkillTarget::KilledEnemy:
                TagEntity(v, tag, from == ESkillTrigger::KillEnemy || from == ESkillTrigger::KillEnemyViaBuff);
                return;
            case ESkillTarget::KilledEnemyNearestEnemy: {
                const float3* at = Pos(tag.EntityValue);
                // Accepts KillEnemy alone, not KillEnemyViaBuff, and searches a fixed radius of 10
                // around the killed enemy, which must still have a position.
                if (from == ESkillTrigger::KillEnemy && at && Nearest(v, *at, 10.0f, e)) Add(v, *Pos(e), e);
                return;
            }
            case ESkillTarget::SelfFaceForward:
            case ESkillTarget::SelfBackForward:
            case ESkillTarget::SelfLeftForward:
            case ESkillTarget::SelfRightForward:
            case ESkillTarget::SelfMoveForward: Forward(v, t.Method); return;
            case ESkillTarget::PrevTarget: {
                const SkillPrevTarget& prev = v.P.PrevTarget;
                if (!prev.Enable) {
                    app::Dbg::LogError(
                        "PrevTarget技能API,找不到PrevTarget, 确认上一个技能是否有有效目标:{0}", v.P.Id);
                    return;
                }
                // The previous target's current position wins, so a moving target is followed. If
                // it has none, the position remembered in prev.Pos is used without an entity.
                if (const float3* at = Pos(prev.Target))
                    Add(v, *at, MathHelper::ToInt(t.Param1) == 1 ? Entity::Null() : prev.Target);
                else
                    Add(v, prev.Pos, Entity::Null());
                return;
            }
            case ESkillTarget::BulletBouncePos:
                if (from == ESkillTrigger::OnBulletBounce && MathHelper::IsValid(tag.PosValue))
                    Add(v, tag.PosValue, Entity::Null(), tag.Forward);
                return;
            case ESkillTarget::ScreenForward: ScreenForward(v); return;
            case ESkillTarget::ScreenEdge: ScreenEdge(v); return;
            case ESkillTarget::SummonMaster:
                if (const float3* at = Pos(v.OwnerProps.SummonParent)) Add(v, *at, v.OwnerProps.SummonParent);
                return;
            case ESkillTarget::SummonMasterCircle:
                if (const float3* at = Pos(v.OwnerProps.SummonParent)) Ring(v, *at);
                return;
            case ESkillTarget::HatredEnemy: {
                const MonsterTarget* hatred = L.MonsterTargets.TryGet(v.Owner);
                const float3* at = hatred ? Pos(hatred->HatredEnemy) : nullptr;
                if (!at) return;
                // Param1 of 1 aims at a random position around the hated enemy and drops the
                // entity; otherwise the entry names the enemy itself.
                if (MathHelper::ToInt(t.Param1) == 1)
                    Add(v,
                        MathHelper::RandomRangePos(v.Random, *at, Scaled(v, MathHelper::ToFloat(t.Param2)),
                                                   Scaled(v, MathHelper::ToFloat(t.Param3))),
                        Entity::Null());
                else
                    Add(v, *at, hatred->HatredEnemy);
                return;
            }
            case ESkillTarget::HatredEnemyBack: {
                const CreatureForward* forward = L.Forwards.TryGet(v.Owner);
                if (!forward) {
                    app::Dbg::LogError("Skill Target Error, no Component CreatureForward");
                    return;
                }
                const MonsterTarget* hatred = L.MonsterTargets.TryGet(v.Owner);
                const float3* at = hatred ? Pos(hatred->HatredEnemy) : nullptr;
                if (!at || !L.Rules.Creatures.HasComponent(hatred->HatredEnemy)) return;
                const float min = Scaled(v, MathHelper::ToFloat(t.Param1));
                const float max = Scaled(v, MathHelper::ToFloat(t.Param2));
                const float d = min + (max - min) * v.Random.NextFloat();
                // The offset follows the owner's move direction, not the enemy's. With the owner
                // moving along +x, the enemy at x 5 and d 2, the point is x 3.
                Add(v, *at - forward->MoveForward * d, Entity::Null());
                return;
            }
            case ESkillTarget::HitMeEnemy: TagEntity(v, tag, from == ESkillTrigger::OnHit); return;
            case ESkillTarget::SummonedMonster: TagEntity(v, tag, from == ESkillTrigger::OnSummonMonster); return;
            case ESkillTarget::SkillMoveTarget:
                if (from == ESkillTrigger::SkillMoveOver) Add(v, tag.PosValue, tag.EntityValue);
                return;
            case ESkillTarget::LocalPlayer:
                if (const float3* at = Pos(Hero)) Add(v, *at, Hero);
                return;
        }
        // Every case above returns, so only a value without a case gets here. A new case must
        // return as well or it will log this error.
        app::Dbg::LogError("配置了不存在的SkillTarget:{0} skillId:{1}", static_cast<int32_t>(t.Method), v.P.Id);
    }

    // The owner's target-override buffs; true when one of them gave this cast its target.
    bool Override(const Visit& v) const {
        const int32_t classId = v.Row.ClassId;
        const int32_t id = v.Row.Id;
        const float maxHp =
            BuffHelper::GetBuffAddFactor(v.Owner, BuffType::SkillChangeTarget2MaxHpEnemy, classId, id, 0, false, L.Rules);
        Entity e;
        // The buff's value doubles as the search radius, and this buff takes precedence. When it
        // is active but finds nobody, the nearest-enemy buff is not tried and the cast goes to the
        // row's own method.
        if (maxHp > 0) {
            if (ByHp(v, v.Start, Scaled(v, 0), Scaled(v, maxHp), true, e)) {
                Add(v, *Pos(e), e);
                return true;
            }
            return false;
        }
        const float near =
            BuffHelper::GetBuffAddFactor(v.Owner, BuffType::SkillChangeTarget2NearEnemy, classId, id, 0, false, L.Rules);
        if (near > 0 && Nearest(v, v.Start, Scaled(v, near), e)) {
            Add(v, *Pos(e), e);
            return true;
        }
        return false;
    }

    void operator()(Entity skill, int32_t key, DynamicBuffer<SkillTargetTags> tags, const MasterCreature& m,
                    SkillProperties& p, app::RandomSeed& random) const {
        SkillConfig row;
        // This return and the two below leave the tags in the buffer, so they are looked at again
        // on a later pass.
        if (!CacheHelper::GetSkillConfig(p.Id, Cache, L.Cache, row)) return;
        const CreatureProperties* owner = L.Rules.Creatures.TryGet(m.Value);
        if (!owner) return;
        if (InMonsterPause && owner->AtkValue.Team == ETeamId::Monster) return;
        // Raised once per visit, ahead of the tag loop, and not once per tag or cast. The event
        // carries the class id in IntValue1 and the row id in IntValue2.
        if (tags.Length() > 0) {
            SkillTriggerData casting(ESkillTrigger::OnSkillCast);
            casting.IntValue1 = row.ClassId;
            casting.IntValue2 = row.Id;
            SkillHelper::DoSkillTrigger(m.Value, casting, RuleWriter(Writer, key), L.Rules);
        }
        const float3* startAt = Pos(p.StartInfo.StartEntity);
        const float distFactor =
            BuffHelper::GetBuffAddFactor(m.Value, BuffType::SkillTargetDist, row.ClassId, row.Id, 0, false, L.Rules);
        const int32_t countAdd = MathHelper::ToInt(
            BuffHelper::GetBuffAddValue(m.Value, BuffType::SkillTargetCount, row.ClassId, row.Id, L.Rules));
        const Visit v{skill, key, m.Value, *owner, p, random, row, startAt ? *startAt : p.StartInfo.StartPos,
                      distFactor, countAdd};
        // Walks backwards because RemoveAt(i) leaves the indices still to be visited unchanged. As
        // a result, the tags appended last are handled first.
        for (int32_t i = tags.Length() - 1; i >= 0; --i) {
            // Taken by value, since the element is removed before its fields are read for the
            // casts.
            const SkillTargetTags tag = tags[i];
            // A tag created at time 10 with CastDelay 0.5 is passed over until the time reaches
            // 10.5, while other tags in the buffer go ahead.
            if (tag.CastDelay > 0 && CurrTime - tag.CreateTime < tag.CastDelay) continue;
            tags.RemoveAt(i);
            std::vector<Entity>& chosen = ThreadScratch().Chosen;
            chosen.clear();
            // A forced count replaces the normal one, with layers and buffs ignored. Otherwise a
            // CastCount of 2 at layer 3 with a buff of 1 gives 7 casts. A result of 0 or less
            // casts nothing but still uses up the trigger.
            const int32_t casts =
                tag.ForceCastCount > 0
                    ? tag.ForceCastCount
                    : row.CastCount * p.CurrLayer +
                          MathHelper::ToInt(BuffHelper::GetBuffAddValue(m.Value, BuffType::SkillCastCount, row.ClassId,
                                                                        row.Id, L.Rules));
            for (int32_t c = 0; c < casts; ++c)
                if (!Override(v)) Method(v, tag, chosen);
            // Counts tags, not casts or targets found. A MaxTriggerCount of 0 means no limit.
            // Reaching the limit only marks the skill as over; the loop goes on with the tags that
            // are left.
            ++p.TriggeredCount;
            if (row.MaxTriggerCount > 0 && p.TriggeredCount >= row.MaxTriggerCount) p.IsOver = true;
        }
        // Runs after the loop so that it sees what remains: the buffer stays enabled while delayed
        // tags wait and is switched off once it is empty.
        Writer.SetBufferEnabled<SkillTargetTags>(key, skill, tags.Length() > 0);
    }
};

}  // namespace

void SkillTargetSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Skills_ = Query<Buffer<SkillTargetTags>, const MasterCreature, SkillProperties, app::RandomSeed>();
    Heroes_ = Query<LocalPlayerTag>();
    Lookups_ = SkillLookups(GetWorld());
}

void SkillTargetSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // Returning before any tag is touched keeps those raised earlier pending until the pause ends.
    if (!global || global->InPause()) return;
    if (Skills_.IsEmpty()) return;
    auto writer = Commands().AsParallelWriter();
    // The job keeps references to Lookups_ and the local writer, so both have to live until the
    // loop below is done. The hero is set only when exactly one local player exists; with none or
    // several it is the null entity.
    const TargetJob job{global->ScreenBound(),
                        global->Time(),
                        global->InMonsterPause(),
                        world.GetSingletonEntity<CacheProperties>(),
                        Heroes_.Count() == 1 ? Heroes_.First() : Entity::Null(),
                        world.GetResource<platform::physics::PhysicsWorld>(),
                        Lookups_,
                        writer};
    Skills_.ParallelForEach([&](Entity skill, int32_t key, DynamicBuffer<SkillTargetTags> tags,
                                const MasterCreature& m, SkillProperties& p,
                                app::RandomSeed& random) { job(skill, key, tags, m, p, random); });
}

}  // namespace battle
