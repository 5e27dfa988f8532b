// The player's choices of how the page shows the game (the view, the terminal's
// screen-reader support), each kept in the browser's storage for the next visit.

const STORAGE_PREFIX = 'x7bomber.';

// Storage may be missing or refused (a private window, a sandboxed frame): then a choice
// lasts as long as the page.
function storedFlag(name) {
  try {
    return localStorage.getItem(STORAGE_PREFIX + name) === 'on';
  } catch {
    return false;
  }
}

function storeFlag(name, on) {
  try {
    localStorage.setItem(STORAGE_PREFIX + name, on ? 'on' : 'off');
  } catch {
    // not kept
  }
}

// A toggle button (aria-pressed) or a checkbox that keeps its state under `name`. Returns
// the reading of its state; changed(on) is called when the player flips it.
export function rememberedSwitch(control, name, changed) {
  const isButton = control.tagName === 'BUTTON';
  const get = () => (isButton ? control.getAttribute('aria-pressed') === 'true' : control.checked);
  const set = (on) => {
    if (isButton) control.setAttribute('aria-pressed', String(on));
    else control.checked = on;
  };
  set(storedFlag(name));
  control.addEventListener(isButton ? 'click' : 'change', () => {
    if (isButton) set(!get());
    storeFlag(name, get());
    changed(get());
  });
  return get;
}
