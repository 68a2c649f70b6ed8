// The demo battle: fill the fight input, load the battle scene, steer the hero (the autopilot) or
// let a person play (the overlay, the level-up choice and the result screen), hear the battle's
// events and decide the outcome. The autopilot tells the runner the outcome; a person gets the
// result screen and goes back to the menu from there.
import { chooseMission, chooseHero, fillFightInput, startSkills } from "./fightInput.mjs";
import { bossTotal, Outcome } from "./outcome.mjs";
import { Autopilot } from "./autopilot.mjs";
import { Player } from "./player.mjs";
import { Overlay } from "./overlay.mjs";
import { showResult } from "./result.mjs";
import { offerRevive } from "./reviveOffer.mjs";

export const BATTLE_SCENE = "Battle.scene";

// The platform services, each used once: analytics per mission, and with a signed-in game service
// the first-boss achievement and a cloud save of the result. Without a configured service none of
// this shows in the battle.
function logMission(eventName, params) {
  if (typeof AnalyticsSdk !== "undefined") AnalyticsSdk.LogEvent(eventName, JSON.stringify(params));
}
function signedIn() {
  return typeof GPGS !== "undefined" && GPGS.GP_LOGIN;
}

export function startDemoBattle(host, { autopilot = true, missionId = 0, heroId = 0, onBack = null } = {}) {
  missionId = missionId || chooseMission();
  heroId = heroId || chooseHero();
  if (typeof GPGS !== "undefined") GPGS.TryLogin(null);
  fillFightInput(missionId, heroId);
  const outcome = new Outcome(bossTotal(missionId));
  const pilot = autopilot ? new Autopilot(startSkills(heroId)) : null;
  const player = autopilot ? null : new Player(startSkills(heroId));
  const leveller = pilot ? pilot.track : player.track;
  let overlay = null;
  let result = null;
  let inBattle = false;
  let finished = false;
  if (player) player.onChange = (open) => overlay && (overlay.blocked = open);

  host.JsOnUpdate = (dt) => {
    if (inBattle && !finished && pilot) pilot.steer(dt);
    if (overlay) overlay.update(dt);
  };
  host.JSDoEvent = (eventName, eventParam) => {
    if (overlay) overlay.onEvent(eventName, eventParam);
    if (finished) return;
    if (!autopilot && offerRevive(host, outcome, eventName, overlay)) return;
    if (eventName === "onAddExp") {
      if (pilot) pilot.onExp(eventParam | 0);
      else player.onExp(eventParam | 0);
      if (overlay) overlay.setLevel(leveller.level, leveller.fraction());
    }
    if (eventName === "onKillBoss" && outcome.bossesKilled === 0 && signedIn()) GPGS.SetAchievement("first_boss");
    if (player) player.onEvent(eventName, eventParam);
    const decided = outcome.onEvent(eventName, eventParam);
    if (decided) {
      finished = true;
      logMission("mission_end", { mission: missionId, hero: heroId, result: decided });
      if (signedIn()) GPGS.SaveGame("last_result", JSON.stringify({ mission: missionId, result: decided }), null);
      Dbg.Log("[demo] " + decided);
      if (autopilot) {
        if (typeof GameRunner !== "undefined") GameRunner.Finish(decided);
        return;
      }
      UIDataTransfer.UIEvents.Add({ Command: UIEventToCSharp.Pause });
      const stats = overlay ? { kills: overlay.kills, gold: overlay.gold } : { kills: 0, gold: 0 };
      if (overlay) overlay.blocked = true;
      result = showResult({ outcome: decided, level: leveller.level, ...stats }, () => {
        if (overlay) overlay.close();
        overlay = null;
        if (onBack) onBack();
      });
    }
  };
  host.JsOnDispose = () => {
    if (overlay) overlay.close();
    if (result) result.Dispose();
  };

  Dbg.Log("[demo] mission " + missionId + ", hero " + heroId + ", bosses " + outcome.bosses);
  logMission("mission_start", { mission: missionId, hero: heroId });
  XResource.LoadScene(BATTLE_SCENE, 0, () => {
    inBattle = true;
    overlay = new Overlay();
    overlay.setLevel(leveller.level, leveller.fraction());
    if (!autopilot) {
      TouchMgr.Init();  // the stick hears the mouse and fingers only through the dispatcher
      BattleUI.Load();
    }
    // The meadow's theme, row 6 of the sound table; silent until a run starts the sound player.
    if (typeof Sound !== "undefined") Sound.PlayMusic(6, true, "");
  });
}
