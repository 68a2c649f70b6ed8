// The hero's levels as the scripts keep them: experience from "onAddExp" against the "Level"
// table, where level n is reached with the experience of the rows up to n summed.
import { rows } from "./tables.mjs";

export class LevelTrack {
  constructor() {
    this.exp = 0;
    this.level = 1;
    this.levels = rows("Level").slice().sort((a, b) => a.id - b.id);
  }

  needFor(level) {
    let need = 0;
    for (const row of this.levels) if (row.id > 1 && row.id <= level) need += row.needExp;
    return need;
  }

  rowOf(level) {
    return this.levels.find((row) => row.id === level) || null;
  }

  // Adds the experience and calls onLevel(level, needExpOfTheNextLevel) for every level reached.
  add(amount, onLevel) {
    this.exp += amount;
    while (this.rowOf(this.level + 1) && this.exp >= this.needFor(this.level + 1)) {
      this.level += 1;
      const next = this.rowOf(this.level + 1);
      onLevel(this.level, next ? next.needExp : 0);
    }
  }

  // How far the experience is from this level to the next, 0 to 1 (1 at the last level).
  fraction() {
    if (!this.rowOf(this.level + 1)) return 1;
    const from = this.needFor(this.level);
    const to = this.needFor(this.level + 1);
    return to > from ? Math.min(1, Math.max(0, (this.exp - from) / (to - from))) : 1;
  }
}

// The battle's command for a level reached.
export function upgradeLevel(level, nextNeed) {
  UIDataTransfer.UIEvents.Add({ Command: UIEventToCSharp.UpgradeLevel, Param1: level, Param2: nextNeed });
}
