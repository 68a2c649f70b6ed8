// Opening and closing the demo's screens: a component of a UI package shown full-screen on the
// stage. A package or component that is missing has been logged by the game; callers get null and
// go on without that screen.
export function openScreen(packageName, component) {
  FUIHelper.AddPackage(packageName);
  const screen = UIPackage.CreateObject(packageName, component);
  if (!screen) return null;
  UIStage.AddChild(screen);
  UIStage.MakeFullScreen(screen);
  return screen;
}

export function closeScreen(screen) {
  if (screen) screen.Dispose();
}

// The text of a child, when the screen has it.
export function setText(screen, path, text) {
  const child = screen && screen.GetChildByPath(path);
  if (child) child.text = text;
}

export function setShown(screen, path, shown) {
  const child = screen && screen.GetChildByPath(path);
  if (child) child.visible = shown;
}

export function twoDigits(n) {
  return (n < 10 ? "0" : "") + n;
}

// Marks the focused card of a list (its "focus" child), for pad and keyboard play.
export function showListFocus(list, focus) {
  for (let i = 0; i < list.numItems; i++) {
    const mark = list.GetChildAt(i).GetChild("focus");
    if (mark) mark.visible = i === focus;
  }
}

// The focus after a navigation event over `count` cards, or null for any other event.
export function stepListFocus(eventName, focus, count) {
  if (eventName === "joyLeft" || eventName === "joyUp") return Math.max(0, focus - 1);
  if (eventName === "joyRight" || eventName === "joyDown") return Math.min(count - 1, focus + 1);
  return null;
}
