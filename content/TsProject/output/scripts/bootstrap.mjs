// The demo content's bootstrap: the host calls the default export once the scripts start. The
// battle scripts join here later; for now it tells the log that the scripts run.
export default function main(host) {
  Dbg.Log("[bootstrap] scripts started");
  host.JsOnUpdate = () => {};
}
