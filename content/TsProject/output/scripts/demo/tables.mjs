// Table reads of the demo scripts: every row of a table as plain objects, an empty list when the
// table is missing (the game logs that).
export function rows(table) {
  return TableDatabase.Load(table) || [];
}

export function findRow(table, id) {
  return rows(table).find((row) => row.id === id) || null;
}
