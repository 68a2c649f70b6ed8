/*
 * Each update advances the clocks first, then serves the request flags, then runs the freeze
 * timer. A request is a flag on the global entity that is cleared as its sweep starts, so one
 * request causes one sweep. The sweeps stop an animation by writing 0 to MaterialFpsFactor and
 * leave the creature's own CreatureFps::FpsFactor untouched, which is the value the restoring
 * sweeps copy back. Pause is served before unpause, and the full-battle requests before the
 * monsters-only ones, so the later sweep wins when several arrive in one frame.
 */
#include "battle/Global/GlobalPauseSystem.h"

#include "battle/Creature/CreatureProperties.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

void GlobalPauseSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    // None of these components is enableable, so disabled states never hide an entity here.
    NonCreatures_ = w.Query<MaterialFpsFactor>();
    NonCreatures_.WithNone<CreatureProperties>();
    CreatureAnimations_ = w.Query<MaterialFpsFactor, CreatureFps>();
    Movers_ = w.Query<CreatureMove>();
    NonMonsters_ = w.Query<MaterialFpsFactor>();
    NonMonsters_.WithNone<MonsterProperties>();
    Creatures_ = w.Query<const CreatureTag, MaterialFpsFactor, CreatureFps>();
    Monsters_ = w.Query<const CreatureTag, MaterialFpsFactor, CreatureFps>();
    Monsters_.WithAll<MonsterProperties>();
    Rules_ = RuleLookups(w);
}

// FpsFactor is not touched here, because it is the only record of the speed to return to: a
// creature at 0.5 shows 0 while paused and gets 0.5 back from UnpauseSweep.
void GlobalPauseSystem::PauseSweep() {
    NonCreatures_.ForEach([](MaterialFpsFactor& fps) { fps.Value = 0; });
    CreatureAnimations_.ForEach([](MaterialFpsFactor& fps, CreatureFps& own) {
        fps.Value = 0;
        own.FpsFactorZero = true;
    });
    Movers_.ForEach([](CreatureMove& move) { move.InMove = false; });
}

void GlobalPauseSystem::UnpauseSweep(bool inMonsterPause) {
    // This runs first and writes a plain 1; creatures on the monster team that lack
    // MonsterProperties also match here and get their own factor from the next sweep.
    NonMonsters_.ForEach([](MaterialFpsFactor& fps) { fps.Value = 1; });
    if (!inMonsterPause) {  // during a freeze the monster team stays frozen until it ends
        Creatures_.ForEach([](const CreatureTag& tag, MaterialFpsFactor& fps, CreatureFps& own) {
            if (tag.TeamId != ETeamId::Monster) return;
            fps.Value = own.FpsFactor;
            own.FpsFactorZero = false;
        });
    }
    // Allies built as monsters are stopped by the pause sweep but skipped by both sweeps above;
    // without this they would stay stopped for the rest of the battle.
    Monsters_.ForEach([](const CreatureTag& tag, MaterialFpsFactor& fps, CreatureFps& own) {
        if (tag.TeamId != ETeamId::Player) return;
        fps.Value = own.FpsFactor;
        own.FpsFactorZero = false;
    });
}

// The team test leaves out allies built as monsters, so they keep moving through a freeze.
// RestoreMonsters uses the same query and test and so reaches the same kind of entity.
void GlobalPauseSystem::FreezeMonsters() {
    Monsters_.ForEach([](const CreatureTag& tag, MaterialFpsFactor& fps, CreatureFps& own) {
        if (tag.TeamId != ETeamId::Monster) return;
        fps.Value = 0;
        own.FpsFactorZero = true;
    });
}

void GlobalPauseSystem::RestoreMonsters() {
    Monsters_.ForEach([](const CreatureTag& tag, MaterialFpsFactor& fps, CreatureFps& own) {
        if (tag.TeamId != ETeamId::Monster) return;
        fps.Value = own.FpsFactor;
        own.FpsFactorZero = false;
    });
}

void GlobalPauseSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const platform::ecs::Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    if (!global) return;
    GlobalAspect& g = *global;
    const float dt = DeltaTime();
    // A factor of 0 or less counts as normal speed. With dt 0.02, a factor of 2 advances the
    // clocks by 0.04 and a factor of 0 by 0.02.
    const float f = g.TimeFactor() > 0 ? g.TimeFactor() : 1.0f;

    if (!g.InPause()) {
        g.SetTime(g.Time() + dt * f);
        // The mission clock can stand still while a boss lives, if TimePauseBoss says so; the
        // battle clock above runs on.
        if (g.CurrBossCount() < 1 || !GlobalAspect::TimePauseBoss()) g.SetMissionTime(g.MissionTime() + dt * f);
    }
    if (g.PauseTag()) {
        g.SetPauseTag(false);
        PauseSweep();
    }
    if (g.UnPauseTag()) {
        g.SetUnPauseTag(false);
        UnpauseSweep(g.InMonsterPause());
    }
    if (g.PauseMonsterTag()) {
        g.SetPauseMonsterTag(false);
        FreezeMonsters();
    }
    if (g.UnPauseMonsterTag()) {
        g.SetUnPauseMonsterTag(false);
        RestoreMonsters();
    }
    GlobalMonsterPauseData& freeze = *g.GlobalMonsterPauseData;
    // A battle pause holds the timer, so the freeze keeps its remaining time.
    if (freeze.InMonsterPause && !g.InPause()) {
        freeze.Timer += dt;  // real seconds, whatever the clock speed
        // The comparison is strict: with ContTime 2 and dt 0.5 the fourth update reaches 2.0 and
        // keeps the freeze, and the fifth ends it at 2.5.
        if (freeze.Timer > freeze.ContTime) {
            // The request check above has already run this frame, so the monsters are restored in
            // the next update, while the hero's skill trigger goes out now.
            freeze.UnpauseMonsterTag = true;
            freeze.InMonsterPause = false;
            SkillHelper::DoSkillTrigger(hero, SkillTriggerData(app::ESkillTrigger::OnTheWorldEnd), Commands(),
                                        Rules_);
        }
    }
}

}  // namespace battle
