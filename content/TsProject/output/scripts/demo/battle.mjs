// The demo battle: fill the fight input, load the battle scene, steer the hero, hear the battle's
// events and tell the runner the outcome.
import { chooseMission, chooseHero, fillFightInput, startSkills } from "./fightInput.mjs";
import { bossTotal, Outcome } from "./outcome.mjs";
import { Autopilot } from "./autopilot.mjs";

export const BATTLE_SCENE = "Battle.scene";

export function startDemoBattle(host) {
  const missionId = chooseMission();
  const heroId = chooseHero();
  fillFightInput(missionId, heroId);
  const outcome = new Outcome(bossTotal(missionId));
  const pilot = new Autopilot(startSkills(heroId));
  let inBattle = false;
  let finished = false;

  host.JsOnUpdate = (dt) => {
    if (inBattle && !finished) pilot.steer(dt);
  };
  host.JSDoEvent = (eventName, eventParam) => {
    if (finished) return;
    if (eventName === "onAddExp") pilot.onExp(eventParam | 0);
    const result = outcome.onEvent(eventName, eventParam);
    if (result) {
      finished = true;
      Dbg.Log("[demo] " + result);
      if (typeof GameRunner !== "undefined") GameRunner.Finish(result);
    }
  };

  Dbg.Log("[demo] mission " + missionId + ", hero " + heroId + ", bosses " + outcome.bosses);
  XResource.LoadScene(BATTLE_SCENE, 0, () => {
    inBattle = true;
    // The meadow's theme, row 6 of the sound table; silent until a run starts the sound player.
    if (typeof Sound !== "undefined") Sound.PlayMusic(6, true, "");
  });
}
