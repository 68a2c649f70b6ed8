// The demo content's bootstrap: the host calls the default export once the scripts start. The
// battle scripts join here later; for now it tells the log that the scripts run, and where.
export default function main(host) {
  Dbg.Log("[bootstrap] scripts started on " + XPlatform.GetPlatform());
  host.JsOnUpdate = () => {};
}
