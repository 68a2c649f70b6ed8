// What the servants say in their chat bubbles, by the id of the chat row (table
// "Servant/ServantChat"). The table's own text column is a writer's note; the line shown is this.
const LINES = new Map([
  [2, "Slimes… so many slimes!"],
  [3, "Stay close to the light."],
]);

export function getServantChat(id) {
  const line = LINES.get(id);
  if (line === undefined) throw new Error("no servant chat line for row " + id);
  return line;
}
