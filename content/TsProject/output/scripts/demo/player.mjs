// The person at the keys: every level reached queues UpgradeLevel at once and then offers the
// next skills not learned yet, one choice per level, with the battle paused while one is open.
import { rows } from "./tables.mjs";
import { servantMonsterId } from "./fightInput.mjs";
import { LevelTrack, upgradeLevel } from "./levels.mjs";
import { LevelUpChoice, OFFERED } from "./levelUp.mjs";

export class Player {
  constructor(startSkills = []) {
    this.track = new LevelTrack();
    this.learned = new Set(startSkills);
    this.choices = rows("SkillSelect");
    this.pending = 0;  // levels whose choice is still to come
    this.open = null;  // the choice on screen
    this.onChange = () => {};
  }

  get level() {
    return this.track.level;
  }

  onExp(amount) {
    this.track.add(amount, (level, nextNeed) => {
      upgradeLevel(level, nextNeed);
      Dbg.Log("[demo] level " + level);
      this.pending += 1;
    });
    this.offerNext();
  }

  offers() {
    return this.choices.filter((c) => !this.learned.has(c.SkillId)).slice(0, OFFERED);
  }

  offerNext() {
    if (this.open || this.pending === 0) return;
    const offers = this.offers();
    if (offers.length === 0) {
      this.pending = 0;
      return;
    }
    this.pending -= 1;
    UIDataTransfer.UIEvents.Add({ Command: UIEventToCSharp.Pause });
    this.onChange(true);
    this.open = new LevelUpChoice(offers, (row) => this.learn(row));
  }

  learn(row) {
    this.open = null;
    this.learned.add(row.SkillId);
    UIDataTransfer.UIEvents.Add({
      Command: UIEventToCSharp.AddSkill,
      Param1: row.SkillId,
      Param2: servantMonsterId(row.ServantId),
    });
    UIDataTransfer.UIEvents.Add({ Command: UIEventToCSharp.UnPause });
    Dbg.Log("[demo] skill " + row.SkillId);
    this.onChange(false);
    this.offerNext();
  }

  onEvent(eventName, eventParam) {
    if (this.open) this.open.onEvent(eventName, eventParam);
  }
}
