// The page's storage: the browser's local storage under the page's own names, and what the
// page keeps there of its own: the player's choices of how it shows the game (the view, the
// text size, the terminal's screen-reader support), each for the next visit, and the history
// of missions. The game in play is kept there too (game_keeping.js). Storage may be missing
// or refused (a private window, a sandboxed frame, a full one): then a choice lasts as long
// as the page, and what store() could not keep is said by its caller.

const STORAGE_PREFIX = 'x7bomber.';

export function stored(name) {
  try {
    return localStorage.getItem(STORAGE_PREFIX + name);
  } catch {
    return null;
  }
}

export function store(name, value) {
  try {
    if (value === null) localStorage.removeItem(STORAGE_PREFIX + name);
    else localStorage.setItem(STORAGE_PREFIX + name, value);
    return true;
  } catch {
    return false; // not kept
  }
}

// changed() is called when another tab of the page has stored `name` anew, or removed it.
export function whenStoredElsewhere(name, changed) {
  window.addEventListener('storage', (event) => {
    if (event.key === null || event.key === STORAGE_PREFIX + name) changed(event.newValue);
  });
}

// A button or a checkbox that keeps its state under `name`; until the player first flips
// it, its state is `initial`. Returns the reading of its state; changed(on) is called when the
// player flips it. A button says its state in its label, which labelled(on) gives.
export function rememberedSwitch(control, name, changed, initial = false, labelled = null) {
  const isButton = control.tagName === 'BUTTON';
  let on = initial;
  const get = () => (isButton ? on : control.checked);
  const set = (value) => {
    on = value;
    if (isButton) control.textContent = labelled(value);
    else control.checked = value;
  };
  const kept = stored(name);
  set(kept === null ? initial : kept === 'on');
  control.addEventListener(isButton ? 'click' : 'change', () => {
    if (isButton) set(!get());
    store(name, get() ? 'on' : 'off');
    changed(get());
  });
  return get;
}

// A number the player chose under `name`, or `initial`; and the player's new choice.
export function storedNumber(name, initial) {
  const kept = stored(name);
  return kept !== null && Number.isFinite(Number(kept)) ? Number(kept) : initial;
}

export const storeNumber = (name, value) => store(name, String(value));

// The missions of the page's history, oldest first.
export function keptMissions() {
  try {
    const missions = JSON.parse(stored('missions') ?? '[]');
    return Array.isArray(missions) ? missions : [];
  } catch {
    return [];
  }
}

export const keepMissions = (missions) => store('missions', JSON.stringify(missions));

// The maps of the newest missions, by the time each ended: a map is some tens of kilobytes,
// and the storage of a page a few megabytes, which the kept games need too.
const MAPS_KEPT = 12;
function keptMaps() {
  try {
    const maps = JSON.parse(stored('maps') ?? '{}');
    return maps !== null && typeof maps === 'object' ? maps : {};
  } catch {
    return {};
  }
}
export const keptMap = (ended) => keptMaps()[String(ended)] ?? null;
export function keepMap(ended, svg) {
  const maps = keptMaps();
  maps[String(ended)] = svg;
  const newest = Object.keys(maps)
    .sort((a, b) => Number(b) - Number(a))
    .slice(0, MAPS_KEPT);
  store('maps', JSON.stringify(Object.fromEntries(newest.map((key) => [key, maps[key]]))));
}
export const whenMissionsStoredElsewhere = (changed) => whenStoredElsewhere('missions', changed);
