// The demo content's bootstrap: the host calls the default export once the scripts start. There
// are no menus yet, so the scripts go straight into the demo battle.
import { startDemoBattle } from "./demo/battle.mjs";
import { getServantChat } from "./demo/servantChat.mjs";

// The game's questions through the JSON call function: {"func": name, "args": value}.
const CALLS = { GetServantChatFunc: getServantChat };

export default function main(host) {
  Dbg.Log("[bootstrap] scripts started on " + XPlatform.GetPlatform());
  host.JsOnUpdate = () => {};
  host.JSCallFunc = (request) => {
    const { func, args } = JSON.parse(request);
    const call = CALLS[func];
    if (!call) throw new Error("no script function " + func);
    return call(args);
  };
  startDemoBattle(host);
}
