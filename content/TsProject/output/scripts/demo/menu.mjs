// The main menu: choose a mission and a hero, then start. The pad and keyboard move between the
// rows with "joyUp"/"joyDown", switch between the lists with "joyLeft"/"joyRight" and start with
// "joyConfirm".
import { rows } from "./tables.mjs";
import { chooseMission, chooseHero } from "./fightInput.mjs";
import { openScreen, closeScreen, setText } from "./screens.mjs";

function fillList(list, items, label, selected, onSelect) {
  if (!list) return;
  list.SetItemRenderer((index, row) => {
    row.GetChild("label").text = label(items[index]);
    row.GetChild("mark").visible = items[index].id === selected();
  });
  list.SetOnClickItem((index) => onSelect(items[index].id));
  list.numItems = items.length;
}

export function showMainMenu(onStart) {
  const screen = openScreen("MainMenu", "Main");
  const missions = rows("Mission").filter((m) => m.CanSelect);
  const heroes = rows("Character");
  const chosen = { mission: chooseMission(), hero: chooseHero() };
  let column = 0;  // 0: missions, 1: heroes (pad and keys)

  const missionList = screen && screen.GetChild("missions");
  const heroList = screen && screen.GetChild("heroes");
  const refresh = () => {
    if (missionList) missionList.numItems = missions.length;
    if (heroList) heroList.numItems = heroes.length;
    const mission = missions.find((m) => m.id === chosen.mission);
    const hero = heroes.find((h) => h.id === chosen.hero);
    setText(screen, "choice", (mission ? mission.Name : "?") + " with " + (hero ? hero.Name : "?"));
  };
  fillList(missionList, missions, (m) => m.Name || "Mission " + m.id, () => chosen.mission, (id) => {
    chosen.mission = id;
    refresh();
  });
  fillList(heroList, heroes, (h) => h.Name || "Hero " + h.id, () => chosen.hero, (id) => {
    chosen.hero = id;
    refresh();
  });
  refresh();

  let started = false;
  const start = () => {
    if (started) return;
    started = true;
    closeScreen(screen);
    onStart(chosen.mission, chosen.hero);
  };
  const startButton = screen && screen.GetChild("start");
  if (startButton) startButton.OnClick(start);
  if (!screen) start();

  const step = (items, key, delta) => {
    const at = Math.max(0, items.findIndex((x) => x.id === chosen[key]));
    const next = items[Math.min(items.length - 1, Math.max(0, at + delta))];
    if (next) chosen[key] = next.id;
    refresh();
  };
  return {
    screen,
    onEvent(eventName) {
      if (started) return;
      const [items, key] = column === 0 ? [missions, "mission"] : [heroes, "hero"];
      if (eventName === "joyUp") step(items, key, -1);
      else if (eventName === "joyDown") step(items, key, 1);
      else if (eventName === "joyLeft") column = 0;
      else if (eventName === "joyRight") column = 1;
      else if (eventName === "joyConfirm") start();
    },
  };
}
