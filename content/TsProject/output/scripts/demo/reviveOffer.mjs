// The rewarded revive: when the hero dies again after the revive the demo grants for free, a
// person is offered one more, paid for by watching an advert. The battle waits, paused and muted,
// while the offer and the advert are on; a full view revives the hero, anything else (declined,
// skipped, failed, no answer from the ad network) lets the death stand. Without an advert ready
// (no ad network configured, as on a plain desktop) nothing is offered. The autopilot never calls
// this, so headless runs end as before.
import { openScreen, closeScreen, showListFocus, stepListFocus } from "./screens.mjs";

export const PLACEMENT = "revive";
// An advert that never reports back does not hold the battle for ever.
const WATCH_LIMIT_MS = 60000;

const CHOICES = [
  { name: "Revive", desc: "Watch an advert and fight on", key: "advert" },
  { name: "Give up", desc: "End the battle here", key: "" },
];
const AD_ENDS = ["AdSdk_onAd_VideoClosedEvent", "AdSdk_onAd_LoadFail", "AdSdk_onAd_VideoPlayFail"];

let state = null;

function stateFor(outcome) {
  if (!state || state.outcome !== outcome) state = { outcome, phase: "idle", adsStarted: false, rewarded: false };
  return state;
}

function adsAvailable() {
  return typeof AdSdk !== "undefined";
}

function adReady() {
  return adsAvailable() && AdSdk.Inited && AdSdk.IsAdReady(PLACEMENT);
}

function setMuted(muted) {
  if (typeof Sound === "undefined") return;
  if (muted) Sound.CloseSound();
  else Sound.OpenSound();
}

// The two choices as level-up cards, picked with the mouse or the pad's and keyboard's navigation.
class ReviveChoice {
  constructor(onPick) {
    this.onPick = onPick;
    this.focus = 0;
    this.screen = openScreen("Battle", "LevelUp");
    const title = this.screen && this.screen.GetChild("title");
    if (title) title.text = "Defeated! Revive?";
    this.list = this.screen && this.screen.GetChild("choices");
    if (!this.list) return this.pick(1);  // without the screen nobody can accept
    this.list.SetItemRenderer((index, card) => {
      const choice = CHOICES[index];
      card.GetChild("name").text = choice.name;
      card.GetChild("desc").text = choice.desc;
      card.GetChild("key").text = choice.key;
    });
    this.list.SetOnClickItem((index) => this.pick(index));
    this.list.numItems = CHOICES.length;
    this.showFocus();
  }

  showFocus() {
    showListFocus(this.list, this.focus);
  }

  onEvent(eventName) {
    if (!this.list) return;
    if (eventName === "joyConfirm") return this.pick(this.focus);
    const focus = stepListFocus(eventName, this.focus, CHOICES.length);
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
    onPick(index === 0);
  }
}

// Called by the battle with every event before the outcome hears it; true when the offer took the
// event (the death it answers, or the advert's own events), so the outcome must not see it.
export function offerRevive(host, outcome, eventName, overlay) {
  const s = stateFor(outcome);
  if (!s.adsStarted) {
    s.adsStarted = true;
    if (adsAvailable() && !AdSdk.Inited) AdSdk.InitSDK();
  }
  switch (s.phase) {
    case "idle":
      if (eventName !== "onDead" || !outcome.revived || outcome.result || !adReady()) return false;
      begin(host, s, overlay);
      return true;
    case "asking":
      if (s.choice) s.choice.onEvent(eventName);
      return eventName === "onDead";
    case "watching":
      if (eventName === "AdSdk_onAd_Reward") s.rewarded = true;
      else if (AD_ENDS.includes(eventName)) end(host, s);
      return eventName === "onDead" || eventName.startsWith("AdSdk_");
    default:
      return false;  // offered once a battle
  }
}

function begin(host, s, overlay) {
  s.phase = "asking";
  s.overlay = overlay;
  if (overlay) overlay.blocked = true;
  UIDataTransfer.UIEvents.Add({ Command: UIEventToCSharp.Pause });
  Dbg.Log("[demo] revive offered");
  s.choice = new ReviveChoice((accepted) => {
    s.choice = null;
    if (!accepted || AdSdk.showAutoAd(PLACEMENT) !== 1) return end(host, s);
    s.phase = "watching";
    setMuted(true);
    // The advert's answers arrive as events; this only ends a wait that got none.
    const until = Date.now() + WATCH_LIMIT_MS;
    const update = host.JsOnUpdate;
    host.JsOnUpdate = (dt) => {
      if (update) update(dt);
      if (s.phase === "watching" && Date.now() > until) end(host, s);
    };
    s.restoreUpdate = () => (host.JsOnUpdate = update);
  });
}

function end(host, s) {
  if (s.phase === "done") return;
  s.phase = "done";
  if (s.restoreUpdate) s.restoreUpdate();
  if (s.overlay) s.overlay.blocked = false;
  setMuted(false);
  if (s.rewarded) {
    Dbg.Log("[demo] revived by an advert");
    UIDataTransfer.UIEvents.Add({ Command: UIEventToCSharp.UnPause });
    UIDataTransfer.UIEvents.Add({ Command: UIEventToCSharp.Revive });
    return;
  }
  // The death stands: the battle hears it as it would have without the offer.
  Dbg.Log("[demo] revive declined");
  host.JSDoEvent("onDead");
}
