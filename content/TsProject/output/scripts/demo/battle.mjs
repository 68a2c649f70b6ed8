// The demo battle: fill the fight input, load the battle scene, steer the hero, hear the battle's
// events and tell the runner the outcome.
import { chooseMission, chooseHero, fillFightInput, startSkills } from "./fightInput.mjs";
import { bossTotal, Outcome } from "./outcome.mjs";
import { Autopilot, autopilotOn } from "./autopilot.mjs";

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

export function startDemoBattle(host) {
  const missionId = chooseMission();
  const heroId = chooseHero();
  if (typeof GPGS !== "undefined") GPGS.TryLogin(null);
  fillFightInput(missionId, heroId);
  const outcome = new Outcome(bossTotal(missionId));
  const pilot = new Autopilot(startSkills(heroId));
  let inBattle = false;
  let finished = false;

  host.JsOnUpdate = (dt) => {
    if (inBattle && !finished && autopilotOn()) pilot.steer(dt);
  };
  host.JSDoEvent = (eventName, eventParam) => {
    if (finished) return;
    if (eventName === "onAddExp") pilot.onExp(eventParam | 0);
    if (eventName === "onKillBoss" && outcome.bossesKilled === 0 && signedIn()) GPGS.SetAchievement("first_boss");
    const result = outcome.onEvent(eventName, eventParam);
    if (result) {
      finished = true;
      logMission("mission_end", { mission: missionId, hero: heroId, result: result });
      if (signedIn()) GPGS.SaveGame("last_result", JSON.stringify({ mission: missionId, result: result }), null);
      Dbg.Log("[demo] " + result);
      if (typeof GameRunner !== "undefined") GameRunner.Finish(result);
    }
  };

  Dbg.Log("[demo] mission " + missionId + ", hero " + heroId + ", bosses " + outcome.bosses);
  logMission("mission_start", { mission: missionId, hero: heroId });
  XResource.LoadScene(BATTLE_SCENE, 0, () => {
    inBattle = true;
  });
}
