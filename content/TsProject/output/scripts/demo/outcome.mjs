// The end of a demo battle, which the scripts decide because no event marks it: "win" once the
// boss deaths reported by "OnBossDead" reach the mission's boss total (every boss's death is
// reported, also one that is no kill of the hero's); "dead" when the hero dies again after the one
// revive the scripts grant.
import { rows, findRow } from "./tables.mjs";

const BOSS_TEMPLATE = 3;  // ESpawnTemplate.Boss

// The demo timelines name bosses in their default templates only, each row once.
export function bossTotal(missionId) {
  const mission = findRow("Mission", missionId);
  if (!mission || !mission.SpawnTimeline) return 0;
  const templates = new Map(rows("MonsterSpawn/Template").map((t) => [t.id, t]));
  let total = 0;
  for (const row of rows("MonsterSpawn/" + mission.SpawnTimeline))
    for (const id of row.DefaultTemplate || []) {
      const template = templates.get(id);
      if (template && template.API === BOSS_TEMPLATE) total += 1;
    }
  return total;
}

export class Outcome {
  constructor(bosses) {
    this.bosses = bosses;
    this.bossesKilled = 0;
    this.revived = false;
    this.result = null;
  }

  // The outcome once decided, else null; a revive is queued on the first death.
  onEvent(eventName, eventParam) {
    if (this.result) return this.result;
    if (eventName === "OnBossDead") {
      this.bossesKilled += 1;
      if (this.bosses > 0 && this.bossesKilled >= this.bosses) this.result = "win";
    } else if (eventName === "onDead") {
      if (this.revived) {
        this.result = "dead";
      } else {
        this.revived = true;
        UIDataTransfer.UIEvents.Add({ Command: UIEventToCSharp.Revive });
      }
    }
    return this.result;
  }
}
