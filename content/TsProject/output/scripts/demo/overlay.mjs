// The battle overlay: hit points, experience and level, battle time, kills, the boss warning and
// bar, and a pause button. It only reads the battle's events and polled state; the pause button
// (and the pad's "pauseFight") queue Pause and UnPause.
import { openScreen, closeScreen, twoDigits } from "./screens.mjs";

const PARTS = ["exp", "hp", "hpText", "level", "time", "kills", "pause", "bossBar", "boss", "paused"];

// A stand-in for a part the screen lacks, so the overlay works on whatever it has.
function absent() {
  return { text: "", value: 0, max: 1, visible: false, alpha: 1, OnClick() {} };
}

const NOTICE_BOSS_COMING = 0;
const WARNING_SECONDS = 3;

export class Overlay {
  constructor() {
    this.screen = openScreen("Battle", "Overlay");
    this.kills = 0;
    this.gold = 0;
    this.warning = 0;
    this.blocked = false;  // a panel over the overlay owns the pause
    // Handles are taken once: the overlay changes them every frame.
    this.part = {};
    for (const name of PARTS) this.part[name] = (this.screen && this.screen.GetChild(name)) || absent();
    this.part.pause.OnClick(() => this.togglePause());
  }

  close() {
    closeScreen(this.screen);
    this.screen = null;
  }

  togglePause() {
    if (this.blocked) return;
    const command = UIDataTransfer.InPause ? UIEventToCSharp.UnPause : UIEventToCSharp.Pause;
    UIDataTransfer.UIEvents.Add({ Command: command });
  }

  setLevel(level, fraction) {
    this.part.level.text = "Lv " + level;
    this.part.exp.value = fraction;
  }

  onEvent(eventName, eventParam) {
    switch (eventName) {
      case "onSyncGlobalTime": {
        const seconds = Math.floor(eventParam ? eventParam.Param1 : 0);
        const text = twoDigits(Math.floor(seconds / 60)) + ":" + twoDigits(seconds % 60);
        if (this.part.time.text !== text) this.part.time.text = text;
        break;
      }
      case "onAddKillCount":
        this.kills += eventParam | 0;
        this.part.kills.text = "Kills " + this.kills;
        break;
      case "onAddGold":
        this.gold += eventParam | 0;
        break;
      case "onNotice":
        if ((eventParam | 0) === NOTICE_BOSS_COMING) this.warn();
        break;
      case "onSyncBossStatus": {
        const inFight = !!eventParam && eventParam.Param1 > 0;
        if (this.part.bossBar.visible !== inFight) this.part.bossBar.visible = inFight;
        if (inFight) this.part.bossBar.value = eventParam.Param3;
        break;
      }
      case "pauseFight":
        this.togglePause();
        break;
    }
  }

  warn() {
    const boss = this.part.boss;
    if (!this.screen) return;
    boss.visible = true;
    boss.alpha = 1;
    this.warning = WARNING_SECONDS;
    UITween.Scale(boss, { x: 1.15, y: 1.15 }, 0.4, "BackOut");
  }

  // Every frame: the polled state.
  update(dt) {
    if (!this.screen) return;
    const hp = UIDataTransfer.HpInfo;
    const current = hp.Current, max = hp.Max;
    if (current !== this.shownHp || max !== this.shownMax) {
      this.shownHp = current;
      this.shownMax = max;
      this.part.hp.max = Math.max(1, max);
      this.part.hp.value = current;
      this.part.hpText.text = current + " / " + max;
    }
    const paused = UIDataTransfer.InPause && !this.blocked;
    if (this.part.paused.visible !== paused) this.part.paused.visible = paused;
    if (this.warning > 0) {
      this.warning -= dt;
      if (this.warning <= 0) UITween.Alpha(this.part.boss, 0, 0.5, "QuadOut");
    }
  }
}
