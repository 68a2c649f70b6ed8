// The level-up choice: the offered skills as cards, picked with the mouse, or with the pad's and
// keyboard's navigation events ("joyLeft", "joyRight", "joyConfirm"). The battle is paused while
// the cards are shown.
import { openScreen, closeScreen, showListFocus, stepListFocus } from "./screens.mjs";
import { findRow } from "./tables.mjs";

export const OFFERED = 3;

export class LevelUpChoice {
  // offers: skill-select rows; onPick(row) once, then the screen closes.
  constructor(offers, onPick) {
    this.offers = offers;
    this.onPick = onPick;
    this.focus = 0;
    this.screen = openScreen("Battle", "LevelUp");
    this.list = this.screen && this.screen.GetChild("choices");
    if (!this.list) {
      // Without the screen the first offer is taken, so the battle never waits on a missing panel.
      this.pick(0);
      return;
    }
    this.list.SetItemRenderer((index, card) => {
      const row = this.offers[index];
      const skill = findRow("Skill", row.SkillId);
      card.GetChild("name").text = skill && skill.Name ? skill.Name : "Skill " + row.SkillId;
      card.GetChild("desc").text = skill && skill.Desc ? skill.Desc : "";
      card.GetChild("key").text = row.ServantId > 0 ? "servant skill" : "hero skill";
    });
    this.list.SetOnClickItem((index) => this.pick(index));
    this.list.numItems = offers.length;
    this.showFocus();
  }

  showFocus() {
    showListFocus(this.list, this.focus);
  }

  onEvent(eventName) {
    if (!this.list) return;
    if (eventName === "joyConfirm") return this.pick(this.focus);
    const focus = stepListFocus(eventName, this.focus, this.offers.length);
    if (focus === null) return;
    this.focus = focus;
    this.showFocus();
  }

  pick(index) {
    if (!this.onPick) return;
    const onPick = this.onPick;
    this.onPick = null;
    closeScreen(this.screen);
    this.screen = null;
    this.list = null;
    onPick(this.offers[index]);
  }
}
