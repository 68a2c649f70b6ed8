// The job forms of the rules, run on the worker pool with no, one and several workers: after
// playback every queue, event buffer and flag holds the same records in the same order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/Bullet/BulletProperties.h"
#include "battle/Bullet/BulletSplit.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Creature/InAttackTag.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/BulletHelper.h"
#include "battle/rules/SkillHelper.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {
namespace {

using app::BuffType;
using platform::ecs::CommandBuffer;
using platform::ecs::Entity;

// Also the number of jobs: each index from 0 to 39 is one creature and one sort key.
constexpr int32_t kCreatures = 40;

// Every run builds a Crowd of its own, since playback changes the world. The build order is fixed,
// so a creature gets the same Entity.Index in each Crowd and the indices in Records can be
// compared between runs.
struct Crowd {
    RulesWorld R;
    std::vector<Entity> Creatures, Skills, Buffs;

    Crowd() {
        R.BuffRows = {BuffConfig{.Id = 30, .Duration = 5}};
        R.ElementRows = {ElementConfig{.Id = app::EElement::Fire, .BuffId = 30, .AdvBuffId = 31,
                                       .AllowOverlap = false}};
        R.PublishRows();
        for (int32_t i = 0; i < kCreatures; ++i) {
            const Entity c = R.Creature(app::ECreatureType::Small);
            R.W.AddComponent(c, MonsterProperties{});
            // Records reads both tags and the action buffer on every creature, so they are added
            // here, disabled, rather than left to the rules.
            R.W.AddComponent(c, DisableMoveTag{});
            R.W.SetComponentEnabled<DisableMoveTag>(c, false);
            R.W.AddComponent(c, InAttackTag{});
            R.W.SetComponentEnabled<InAttackTag>(c, false);
            R.W.AddBuffer<HybridActionBuffer>(c);
            R.W.SetBufferEnabled<HybridActionBuffer>(c, false);
            Creatures.push_back(c);
            // Only the first skill is listed in Skills, so Records reads the triggers of skill 100
            // + i and not those of 200 + i.
            Skills.push_back(R.Skill(c, 100 + i));
            R.Skill(c, 200 + i);
            for (int32_t b = 0; b < 3; ++b) {
                const Entity buff = R.Buff(c, BuffType::Crit, {}, {}, 0, {}, 10 + b);
                BuffTag& tag = R.W.GetComponent<BuffTag>(buff);
                tag.From = EBuffFrom::Skill;
                // Of the buffs 10, 11 and 12 only 11 carries the FromId that RemoveBuffByFrom asks
                // for in Job. For i = 3 that is 103; the other two hold 7, which no 100 + i can
                // equal.
                tag.FromId = b == 1 ? 100 + i : 7;
                Buffs.push_back(buff);
            }
        }
    }

    // Every rule with a job form, for creature i, keyed by i.
    void Job(uint32_t index, CommandBuffer::ParallelWriter writer, const RuleLookups& l,
             const CacheHelper::Lookup& cache, std::vector<SkillProperties>& preCasts) {
        const int32_t i = static_cast<int32_t>(index);
        const Entity c = Creatures[index];
        // Wraps round, so creature 39 names creature 0. The `other` of job i is the `c` of job i +
        // 1, which means two jobs may look at one creature at the same time.
        const Entity other = Creatures[(index + 1) % kCreatures];
        SkillTriggerData hit(app::ESkillTrigger::OnHit);
        hit.Entity = other;
        // The job's number travels in the record, so a trigger that lands in the wrong place or
        // order shows in the comparison.
        hit.IntValue1 = i;
        SkillHelper::DoSkillTrigger(c, hit, RuleWriter(writer, i), l);
        // The ids are spread by rule and job: job 7 adds skill 307, removes 407 and shoots bullet
        // 1007, so a record tells where it came from.
        SkillHelper::AddSkill(R.Global, c, 300 + i, AtkValue(float(i), 0, 0, ETeamId::Monster), {float(i), 0, 0},
                              RuleWriter(writer, i));
        SkillHelper::RemoveSkill(R.Global, c, 400 + i, RuleWriter(writer, i));
        SkillHelper::RemoveAllSkill(R.Global, c, writer, i, l);
        // Each job has its own slot of `preCasts`, so no two jobs write the same element.
        SkillHelper::EnterPrevCast(c, preCasts[index], 0.1f * float(i), writer, i, l);
        // Odd creatures enter and leave in one job under one key, so the order within a key
        // matters as well as the order between keys.
        if (i % 2) SkillHelper::ExitPrevCast(c, preCasts[index], writer, i, l);
        BuffHelper::AppendCreateBuffData(R.Global, 30, other, c, float(i), EBuffFrom::Bullet, i,
                                         RuleWriter(writer, i));
        BuffHelper::AddElementBuff(1, c, other, R.Global, R.Cache, cache, l, writer, i);
        BuffHelper::RemoveBuffByFrom(c, EBuffFrom::Skill, 100 + i, RuleWriter(writer, i), l);
        // The removals overlap on purpose of the indices: job 1 runs only the removal by source,
        // job 3 adds the one by id, job 5 the one of all buffs, and jobs 0, 15 and 30 run all
        // three on the same creature.
        if (i % 3 == 0) BuffHelper::RemoveBuffById(12, c, RuleWriter(writer, i), l);
        if (i % 5 == 0) BuffHelper::RemoveAllBuff(c, RuleWriter(writer, i), l);
        BulletSplit split;
        // Gives 1, 2, 3, 1 and so on for i = 0, 1, 2, 3, so neighbouring jobs ask for different
        // splits.
        split.HorizCount = 1 + i % 3;
        split.HorizDist = 0.5f;
        BulletProperties bullet;
        bullet.BulletId = 1000 + i;
        bullet.MasterCreature = c;
        BulletHelper::SplitHoriz(split, bullet, {0, 1, 0}, {float(i), 0, 0}, R.Global, writer, i);
    }

    // The records after playback, flattened in a fixed order of containers.
    std::vector<float> Records() {
        // Ids, indices and flags all become floats, which hold whole numbers of this size exactly,
        // so one vector comparison covers every container.
        std::vector<float> out;
        auto& w = R.W;
        // The queues on the global entity take rows from many jobs, so their row order is what
        // shows the order of playback.
        for (const auto& q : w.GetBuffer<CreateSkillBuffer>(R.Global))
            out.insert(out.end(), {float(q.SkillId), float(q.Master.Index), q.AtkValue.Atk, q.StartPos.x});
        for (const auto& q : w.GetBuffer<RemoveSkillBuffer>(R.Global))
            out.insert(out.end(), {float(q.SkillId), float(q.Master.Index)});
        for (const auto& q : w.GetBuffer<CreateBuffData>(R.Global))
            out.insert(out.end(), {float(q.BuffId), float(q.Master.Index), float(q.Attacker.Index), q.ContTime,
                                   float(int32_t(q.From)), float(q.FromId)});
        for (const auto& q : w.GetBuffer<BulletCreateBuffer>(R.Global))
            out.insert(out.end(), {float(q.BulletId), q.ShootPos.x, float(q.ParentCreature.Index)});
        for (const Entity s : Skills)
            for (const auto& t : w.GetBuffer<SkillTriggerData>(s))
                out.insert(out.end(), {float(int32_t(t.Type)), float(t.Entity.Index), float(t.IntValue1)});
        for (const Entity b : Buffs) {
            // The flag goes in ahead of the values, so an enabled buffer with no rows still
            // differs from a disabled one.
            out.push_back(w.IsBufferEnabled<BuffUpdateBuffer>(b));
            for (const auto& u : w.GetBuffer<BuffUpdateBuffer>(b)) out.push_back(float(int32_t(u.Value)));
        }
        for (const Entity c : Creatures) {
            out.insert(out.end(), {float(w.IsComponentEnabled<DisableMoveTag>(c)),
                                   w.GetComponent<DisableMoveTag>(c).DestroyDelay,
                                   float(w.IsComponentEnabled<InAttackTag>(c))});
            for (const auto& a : w.GetBuffer<HybridActionBuffer>(c)) out.push_back(a.Value);
        }
        return out;
    }
};

// The writer, lookups and slots are made before the jobs start and shared by all of them. The jobs
// only record; the rows reach the world in Playback, after Run has returned.
std::vector<float> RunOnJobs(uint32_t workers) {
    Crowd crowd;
    auto& w = crowd.R.W;
    w.SetWorkerCount(workers);
    CommandBuffer cb(w);
    const auto writer = cb.AsParallelWriter();
    const RuleLookups l = crowd.R.L();
    const auto cache = w.Lookup<CacheProperties>();
    std::vector<SkillProperties> preCasts(kCreatures);
    auto job = [&](uint32_t i) { crowd.Job(i, writer, l, cache, preCasts); };
    w.Jobs().Run(kCreatures, job);
    cb.Playback();
    return crowd.Records();
}

// The reference result: the same jobs on the calling thread, without the pool. Job 39 records
// first, yet its key puts it last in playback.
std::vector<float> RunSerially() {
    Crowd crowd;
    CommandBuffer cb(crowd.R.W);
    const RuleLookups l = crowd.R.L();
    const auto cache = crowd.R.W.Lookup<CacheProperties>();
    std::vector<SkillProperties> preCasts(kCreatures);
    // Backwards, so only the sort keys can restore the order.
    for (int32_t i = kCreatures - 1; i >= 0; --i) crowd.Job(uint32_t(i), cb.AsParallelWriter(), l, cache, preCasts);
    cb.Playback();
    return crowd.Records();
}

TEST(ParallelRules, JobsLeaveTheRecordsOfTheSerialRun) {
    // Compared without a tolerance: each job does the same arithmetic from the same i, so even the
    // floats have to match exactly.
    const std::vector<float> serial = RunSerially();
    // Enough records from every rule that an order change would show.
    EXPECT_GT(serial.size(), size_t(kCreatures * 30));
    EXPECT_EQ(RunOnJobs(0), serial);
    EXPECT_EQ(RunOnJobs(1), serial);
    EXPECT_EQ(RunOnJobs(4), serial);
}

}  // namespace
}  // namespace battle::test
