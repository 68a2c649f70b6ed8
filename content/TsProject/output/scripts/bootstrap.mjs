// The demo content's bootstrap: the host calls the default export once the scripts start. There
// are no menus yet, so the scripts go straight into the demo battle.
import { startDemoBattle } from "./demo/battle.mjs";

export default function main(host) {
  Dbg.Log("[bootstrap] scripts started on " + XPlatform.GetPlatform());
  host.JsOnUpdate = () => {};
  startDemoBattle(host);
}
