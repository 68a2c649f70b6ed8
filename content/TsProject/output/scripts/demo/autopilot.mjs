// The headless player: it walks the hero on a slow circle through the virtual stick and answers
// level-ups with a fixed rule over the skill-select table. It uses only the scripts' own clock and
// the battle's events, so a run with the same frame step plays the same way every time.
import { rows } from "./tables.mjs";
import { servantMonsterId } from "./fightInput.mjs";

const DEGREES_PER_SECOND = 24;

// Off when a person plays (a window run without --autopilot): the keys and the stick are theirs.
export function autopilotOn() {
  return typeof GameRunner === "undefined" || GameRunner.Autopilot !== false;
}

export class Autopilot {
  constructor(startSkills = []) {
    this.time = 0;
    this.exp = 0;
    this.level = 1;
    this.learned = new Set(startSkills);
    // Level n is reached with the experience of the rows up to n summed.
    this.levels = rows("Level").slice().sort((a, b) => a.id - b.id);
    this.choices = rows("SkillSelect");
  }

  steer(dt) {
    this.time += dt;
    const angle = (this.time * DEGREES_PER_SECOND * Math.PI) / 180;
    VirtualMoveJoystick.Mode = EMoveJoyMode.Walk;
    VirtualMoveJoystick.Direction = { x: Math.sin(angle), y: Math.cos(angle) };
    VirtualMoveJoystick.Percent = 1;
  }

  needFor(level) {
    let need = 0;
    for (const row of this.levels) if (row.id > 1 && row.id <= level) need += row.needExp;
    return need;
  }

  rowOf(level) {
    return this.levels.find((row) => row.id === level) || null;
  }

  // Every level the experience reaches: UpgradeLevel, then the next skill of the table.
  onExp(amount) {
    this.exp += amount;
    while (this.rowOf(this.level + 1) && this.exp >= this.needFor(this.level + 1)) {
      this.level += 1;
      const next = this.rowOf(this.level + 1);
      UIDataTransfer.UIEvents.Add({
        Command: UIEventToCSharp.UpgradeLevel,
        Param1: this.level,
        Param2: next ? next.needExp : 0,
      });
      const skill = autopilotOn() ? this.chooseSkill() : 0;
      Dbg.Log("[demo] level " + this.level + (skill ? ", skill " + skill : ""));
    }
  }

  // The first row of the skill-select table whose skill is not learned yet; its skill id, or 0.
  chooseSkill() {
    const choice = this.choices.find((c) => !this.learned.has(c.SkillId));
    if (!choice) return 0;
    this.learned.add(choice.SkillId);
    UIDataTransfer.UIEvents.Add({
      Command: UIEventToCSharp.AddSkill,
      Param1: choice.SkillId,
      Param2: servantMonsterId(choice.ServantId),
    });
    return choice.SkillId;
  }
}
