// The result screen: outcome, kills, gold and level, and the way back to the menu.
import { openScreen, closeScreen, setText } from "./screens.mjs";

export function showResult({ outcome, kills, gold, level }, onBack) {
  const screen = openScreen("Battle", "Result");
  setText(screen, "outcome", outcome === "win" ? "Victory" : "Defeated");
  setText(screen, "kills", "Kills: " + kills);
  setText(screen, "gold", "Gold: " + gold);
  setText(screen, "level", "Level: " + level);
  const back = screen && screen.GetChild("back");
  if (back)
    back.OnClick(() => {
      closeScreen(screen);
      onBack();
    });
  return screen;
}
