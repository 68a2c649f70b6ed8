// The demo content's bootstrap: the host calls the default export once the scripts start. With
// the runner's autopilot (the headless default) the scripts go straight into the demo battle and
// play it themselves; otherwise a person starts from the main menu.
import { startDemoBattle } from "./demo/battle.mjs";
import { showMainMenu } from "./demo/menu.mjs";
import { getServantChat } from "./demo/servantChat.mjs";

// The game's questions through the JSON call function: {"func": name, "args": value}.
const CALLS = { GetServantChatFunc: getServantChat };

function autopilot() {
  return typeof GameRunner === "undefined" || GameRunner.Autopilot !== false;
}

export default function main(host) {
  Dbg.Log("[bootstrap] scripts started on " + XPlatform.GetPlatform());
  host.JsOnUpdate = () => {};
  host.JSCallFunc = (request) => {
    const { func, args } = JSON.parse(request);
    const call = CALLS[func];
    if (!call) throw new Error("no script function " + func);
    return call(args);
  };
  if (autopilot()) {
    startDemoBattle(host);
    return;
  }
  const menu = showMainMenu((missionId, heroId) => {
    host.JSDoEvent = null;
    startDemoBattle(host, {
      autopilot: false,
      missionId,
      heroId,
      // Back to the menu: a fresh script layer (every UI package goes with it).
      onBack: () => JSManager.AsyncRestart(),
    });
  });
  host.JSDoEvent = (eventName, eventParam) => menu.onEvent(eventName, eventParam);
  host.JsOnDispose = () => {
    if (menu.screen) menu.screen.Dispose();
  };
}
