// The demo's fight input: which mission and hero (the runner's choice when it gives one, else the
// demo's own), their fight properties and the line-up's servants. The numbers here tune the demo.
import { rows, findRow } from "./tables.mjs";

export const DEMO_MISSION = 1001;

const HERO_PROPS = { Atk: 40, Hp: 1000, Crit: 0.05, CritDamage: 2 };
const MONSTER_PROPS = { Atk: 4, Hp: 20, CritDamage: 1 };
const SERVANT_ATK = 12;
const GOLD_DROP_COUNT = 200;

function runnerOption(name) {
  return typeof GameRunner !== "undefined" && GameRunner[name] > 0 ? GameRunner[name] : 0;
}

// The demo mission when the content has it, else the first mission that can be chosen.
export function chooseMission() {
  const asked = runnerOption("MissionId");
  if (asked) return asked;
  const missions = rows("Mission");
  if (missions.some((m) => m.id === DEMO_MISSION)) return DEMO_MISSION;
  const selectable = missions.find((m) => m.CanSelect) || missions[0];
  return selectable ? selectable.id : 0;
}

export function chooseHero() {
  const asked = runnerOption("HeroId");
  if (asked) return asked;
  const heroes = rows("Character");
  return heroes.length ? heroes[0].id : 0;
}

// The monster id a skill-select row's servant stands for (0: the hero's own skill).
export function servantMonsterId(servantId) {
  if (!(servantId > 0)) return 0;
  const servant = findRow("Servant/Servant", servantId);
  return servant ? servant.monsterId : servantId;
}

// The hero starts with its weapon's normal skill (type 0 of the weapon's skill-select rows), or, with
// no weapon, with the skills of its own row; the level-ups bring the rest.
export function startSkills(heroId) {
  const weapon = findRow("Equip/WeaponChar", heroId);
  if (!weapon) {
    const hero = findRow("Character", heroId);
    return (hero && hero.Skills) || [];
  }
  return rows("SkillSelect")
    .filter((c) => c.WeaponId === weapon.weapon && c.Type === 0 && !(c.ServantId > 0))
    .map((c) => c.SkillId);
}

export function fillFightInput(missionId, heroId) {
  FightData.Clear();
  FightData.MissionId = missionId;
  FightData.CharacterId = heroId;
  FightData.PlayerProps = HERO_PROPS;
  FightData.MonsterProps = MONSTER_PROPS;
  FightData.GoldDropCount = GOLD_DROP_COUNT;
  // AutoRevive stays off: the scripts revive the hero once themselves.
  FightData.Params = { CameraFOV: 10 };
  for (const skillId of startSkills(heroId)) FightData.PlayerSkills.Add(skillId);
  const seen = new Set();
  for (const choice of rows("SkillSelect")) {
    const monsterId = servantMonsterId(choice.ServantId);
    if (monsterId > 0 && !seen.has(monsterId)) {
      seen.add(monsterId);
      FightData.ServantProps.Add({ Atk: SERVANT_ATK, MonsterId: monsterId });
    }
  }
}
