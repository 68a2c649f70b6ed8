/*
 * Works through the hero's LearnSkillBuffer queue in order, on a copy that is written back at the
 * end. A choice for the hero goes to SkillHelper at once. A servant's choice teaches the servant
 * if it exists; otherwise it requests the summon and stays queued, so that a later frame finds the
 * servant and completes it. The waiting id, its timer and its delay live in PlayerProperties and
 * carry the wait from frame to frame, holding back whatever is queued behind.
 */
#include "battle/UI/UILearnSkillSystem.h"

#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Game/FightData.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;

// The cache singleton is not required here, so OnUpdate has to cope with its absence.
void UILearnSkillSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
}

// Walks the summons in buffer order and skips entities without MonsterProperties. With needBody
// the match must also have CreatureProperties and EntityTransform, so the caller may dereference
// both unchecked.
Entity UILearnSkillSystem::FindSummon(Entity hero, int32_t monsterId, bool needBody) const {
    auto& world = GetWorld();
    auto summons = world.GetBuffer<SummonEntities>(hero);
    if (!summons.IsCreated()) return Entity::Null();
    for (int32_t i = 0; i < summons.Length(); ++i) {
        const Entity s = summons[i].Value;
        const auto* monster = world.TryGetComponent<MonsterProperties>(s);
        if (!monster || monster->Id != monsterId) continue;
        if (needBody && (!world.HasComponent<CreatureProperties>(s) || !world.HasComponent<EntityTransform>(s)))
            continue;
        return s;
    }
    return Entity::Null();
}

void UILearnSkillSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    const float dt = DeltaTime();
    platform::ecs::CommandBuffer& cmd = Commands();
    const Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    auto* player = world.TryGetComponent<PlayerProperties>(hero);
    auto queue = world.GetBuffer<LearnSkillBuffer>(hero);
    // The emptiness check also protects the copy below, which takes the address of queue[0].
    if (!player || !queue.IsCreated() || queue.IsEmpty()) return;
    float3 heroPos;
    if (const auto* t = world.TryGetComponent<EntityTransform>(hero)) heroPos = t->Position;
    AtkValue heroAtk;
    if (const auto* c = world.TryGetComponent<CreatureProperties>(hero)) heroAtk = c->AtkValue;

    // The result is written back by index, so nothing in the loop may add or remove queue entries
    // directly; only RemoveFlag is changed.
    Entries_.assign(&queue[0], &queue[0] + queue.Length());
    bool summonedNow = false;  // the wait's clock starts in the frame after the summon
    for (LearnSkillBuffer& e : Entries_) {
        // The break limits this to one step per frame, and the frame that uses up the delay still
        // ends here. With frames of 0.04 s, 0.1 goes to 0.06, 0.02 and -0.02, and the queue moves
        // on at the next pass.
        if (player->WaitingServantIdDelay > 0) {
            player->WaitingServantIdDelay -= dt;
            break;
        }
        if (player->WaitingServantId >= 1) {
            // Existence alone ends the wait, hence needBody is false.
            if (FindSummon(hero, player->WaitingServantId, false).IsNull()) {
                if (summonedNow) break;
                player->WaitingServantIdTime += dt;
                // The clock grows by frame time: at 0.25 s a frame it reads 0.25, 0.5, 0.75 and
                // 1.0, and the fourth check gives up.
                if (player->WaitingServantIdTime < ServantWaitLimit) break;
                app::Dbg::LogError("learn skill: servant {0} did not appear within {1} s of its summon; its choice is dropped",
                                   player->WaitingServantId, ServantWaitLimit);
                // The choice that summoned it is the one the queue stands at.
                const bool ownChoice = e.ServantId == player->WaitingServantId;
                player->WaitingServantId = 0;
                player->WaitingServantIdTime = 0;
                if (ownChoice) {
                    e.RemoveFlag = true;
                    continue;
                }
            } else {
                // The servant is there. The current choice is still handled below in this pass;
                // the delay set here holds back only the entries after it.
                player->WaitingServantId = 0;
                player->WaitingServantIdTime = 0;
                player->WaitingServantIdDelay = WaitAfterServant;
            }
        }
        // A servant id below 1 means the choice is the hero's own.
        if (e.ServantId < 1) {
            SkillHelper::AddSkill(global->Entity, hero, e.SkillId, heroAtk, heroPos, cmd);
            e.RemoveFlag = true;
            continue;
        }

        // Packs the ids that are set to the front, so that mergedCount is both the loop bound and
        // the divisor of the average.
        int32_t merged[2];
        int32_t mergedCount = 0;
        if (e.DelServantId_1 >= 1) merged[mergedCount++] = e.DelServantId_1;
        if (e.DelServantId_2 >= 1) merged[mergedCount++] = e.DelServantId_2;
        float atk = 0;
        // Without a merge the new servant takes the attack listed for its own id in
        // FightData::ServantProps.
        if (mergedCount == 0) {
            bool inLineUp = false;
            for (const app::ServantProps& s : app::FightData::ServantProps) {
                if (s.MonsterId != e.ServantId) continue;
                atk = s.Atk;
                inLineUp = true;
                break;
            }
            if (!inLineUp) app::Dbg::LogError("学技能失败, 找不到玩家阵容中的英灵ID:{0}", e.ServantId);
        } else {
            // A merge sums the attack of the old servants and divides by their number: 100 and 60
            // give 80. Every summon with a merged id is sent to die, not just the first.
            auto summons = world.GetBuffer<SummonEntities>(hero);
            for (int32_t k = 0; k < mergedCount; ++k) {
                const int32_t d = merged[k];
                for (const app::ServantProps& s : app::FightData::ServantProps)
                    if (s.MonsterId == d) atk += s.Atk;
                if (!summons.IsCreated()) continue;
                for (int32_t i = 0; i < summons.Length(); ++i) {
                    const Entity s = summons[i].Value;
                    const auto* monster = world.TryGetComponent<MonsterProperties>(s);
                    if (!monster || monster->Id != d) continue;
                    cmd.SetComponent(s, EnterDieTag{false, true, false, float3{}});
                    cmd.SetComponentEnabled<EnterDieTag>(s, true);
                }
            }
            atk /= static_cast<float>(mergedCount);
        }

        // On the pass that requests the summon this finds nothing and the code goes on to the
        // request; on the pass after it appears, the skill is learned here and the choice leaves
        // the queue.
        const Entity servant = FindSummon(hero, e.ServantId, true);
        if (!servant.IsNull()) {
            const CreatureProperties& c = *world.TryGetComponent<CreatureProperties>(servant);
            const EntityTransform& t = *world.TryGetComponent<EntityTransform>(servant);
            SkillHelper::AddSkill(global->Entity, servant, e.SkillId, c.AtkValue, t.Position, cmd);
            e.RemoveFlag = true;
            continue;
        }
        MonsterConfig row;
        if (!cache || !cache->GetMonsterConfig(e.ServantId, row)) {
            app::Dbg::LogError("monsterConfig找不到ServantId:{0}", e.ServantId);
            e.RemoveFlag = true;
            continue;
        }
        // The first servant (n = 0) stands at +y from the hero and the angle grows towards +x: n =
        // 1 gives 72 degrees, about (0.95 r, 0.31 r). The sixth comes to 360 degrees, the first
        // one's direction again.
        const int32_t n = player->ServantCount;
        const float r = row.Move.MoveParam1;
        const double angle = n * ServantAngleStep;
        const double radians = angle * 0.017453292;
        SummonMonsterCreateBuffer request;
        request.MonsterId = e.ServantId;
        request.Parent = hero;
        request.BornPos = {heroPos.x + r * static_cast<float>(std::sin(radians)),
                           heroPos.y + r * static_cast<float>(std::cos(radians)), heroPos.z};
        request.BornAngle = static_cast<float>(angle);
        request.ShareHp = false;
        request.ServantInfo = {true, atk};
        cmd.AppendToBuffer(global->Entity, request);
        // Starts the servant's damage row at zero with the current time, so its rate is measured
        // from the summon on.
        cmd.AppendToBuffer(hero, LocalPlayerDpsBuffer{e.ServantId, 0, global->Time()});
        player->ServantCount = n + 1;
        // RemoveFlag stays false on purpose: the choice must remain queued to teach its skill once
        // the servant exists.
        player->WaitingServantId = e.ServantId;
        player->WaitingServantIdTime = 0;
        summonedNow = true;
    }

    for (int32_t i = 0; i < queue.Length(); ++i) queue[i] = Entries_[static_cast<size_t>(i)];
    // Runs backwards, so that a removal does not shift entries still to be checked.
    for (int32_t i = queue.Length() - 1; i >= 0; --i)
        if (queue[i].RemoveFlag) queue.RemoveAt(i);
}

}  // namespace battle
