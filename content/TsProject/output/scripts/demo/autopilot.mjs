// The headless player: it walks the hero on a slow circle through the virtual stick and answers
// level-ups with a fixed rule over the skill-select table. It uses only the scripts' own clock and
// the battle's events, so a run with the same frame step plays the same way every time.
import { rows } from "./tables.mjs";
import { servantMonsterId } from "./fightInput.mjs";
import { LevelTrack, upgradeLevel } from "./levels.mjs";

const DEGREES_PER_SECOND = 24;

export class Autopilot {
  constructor(startSkills = []) {
    this.time = 0;
    this.track = new LevelTrack();
    this.learned = new Set(startSkills);
    this.choices = rows("SkillSelect");
  }

  get level() {
    return this.track.level;
  }

  steer(dt) {
    this.time += dt;
    const angle = (this.time * DEGREES_PER_SECOND * Math.PI) / 180;
    VirtualMoveJoystick.Mode = EMoveJoyMode.Walk;
    VirtualMoveJoystick.Direction = { x: Math.sin(angle), y: Math.cos(angle) };
    VirtualMoveJoystick.Percent = 1;
  }

  // Every level the experience reaches: UpgradeLevel, then the next skill of the table.
  onExp(amount) {
    this.track.add(amount, (level, nextNeed) => {
      upgradeLevel(level, nextNeed);
      const skill = this.chooseSkill();
      Dbg.Log("[demo] level " + level + (skill ? ", skill " + skill : ""));
    });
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
