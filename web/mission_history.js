// The page's own history of missions, beside the game: the log lines the program writes as
// each mission ends (the file named by X7_HISTORY_FILE, read by formats.js), kept in the
// browser's storage with the page's own local time of each end, and shown as a table with
// the totals. A mission stopped by Ctrl-C is listed as cut off until it goes on and ends.
import { missionOf } from './formats.js';
import { keepMap, keptMap } from './storage.js';

const ENDINGS = {
  landed: 'landed at Thule',
  crashed: 'crashed',
  destroyed: 'destroyed',
  fuel: 'ran out of fuel',
  quit: 'quit',
  'cut off': 'cut off',
};

const cell = (row, text, header = false) => {
  const element = document.createElement(header ? 'th' : 'td');
  element.textContent = text;
  if (header) element.scope = 'row';
  row.append(element);
};

// A local date and time, to the minute: 2026-12-24 23:59.
function localTime(milliseconds) {
  const date = new Date(milliseconds);
  const two = (n) => String(n).padStart(2, '0');
  return (
    `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ` +
    `${two(date.getHours())}:${two(date.getMinutes())}`
  );
}

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// The missions of both lists, each once, oldest first. A mission cut off by Ctrl-C that has
// gone on since and ended (the same mission, ended later) is listed by its ending alone.
export function merged(ours, theirs) {
  const seen = new Set();
  const all = [...ours, ...theirs].filter((mission) => {
    const key = JSON.stringify(mission);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  const goneOn = (m) =>
    m.cutOff && all.some((n) => n !== m && n.mission === m.mission && n.ended >= m.ended);
  return all.filter((m) => !goneOn(m)).sort((a, b) => a.ended - b.ended);
}

export class MissionHistory {
  // body: the table's tbody; totals: the element for the totals; empty: what shows while
  // there is no mission; kept(): the missions in storage; keep(missions): stores them.
  //
  // Another tab of the page may add missions to the storage meanwhile: they are read again
  // before each store, so that neither tab's missions replace the other's, and on refresh().
  //
  // openMap(svg) shows the map of a mission whose row has one (the newest missions' maps
  // are kept).
  constructor({ table, body, totals, empty }, kept, keep, openMap = () => {}) {
    this.openMap = openMap;
    this.table = table;
    this.body = body;
    this.totals = totals;
    this.empty = empty;
    this.kept = kept;
    this.keep = keep;
    this.missions = kept();
    this.show();
  }

  // The lines of the log that a mission's end added, ended now: the mission `mission`
  // (formats.js's missionKey), `cutOff` when Ctrl-C stopped it, which it may go on from, and
  // `map`, the mission's map (null for none).
  add(text, { mission, cutOff, map = null }) {
    const now = Date.now();
    const added = text
      .split('\n')
      .map(missionOf)
      .filter((m) => m !== null)
      .map((m) => ({ ended: now, ...m, mission, cutOff }));
    if (added.length === 0) return;
    if (map !== null) keepMap(now, map);
    this.missions = merged(this.kept(), [...this.missions, ...added]);
    this.keep(this.missions);
    this.show();
  }

  // The missions in storage shown with this page's own: another tab has stored its own.
  refresh() {
    this.missions = merged(this.kept(), this.missions);
    this.show();
  }

  show() {
    this.table.hidden = this.missions.length === 0;
    this.empty.hidden = this.missions.length > 0;
    const rows = this.missions.map((m) => {
      const row = document.createElement('tr');
      cell(row, localTime(m.ended), true);
      cell(row, m.target);
      cell(row, m.cutOff ? 'cut off (Ctrl+C)' : ENDINGS[m.ending]);
      cell(row, `${m.seconds} s`);
      cell(row, m.bombed === '' ? '—' : m.bombed);
      cell(row, String(m.complexes));
      const map = keptMap(m.ended);
      const mapCell = document.createElement('td');
      if (map !== null) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = 'Map';
        button.setAttribute('aria-label', `Map of the mission ended ${localTime(m.ended)}`);
        button.addEventListener('click', () => this.openMap(map));
        mapCell.append(button);
      }
      row.append(mapCell);
      return row;
    });
    this.body.replaceChildren(...rows.reverse());
    const landed = this.missions.filter((m) => m.ending === 'landed').length;
    const bombed = this.missions.filter((m) => m.bombed !== '').length;
    const seconds = this.missions.reduce((sum, m) => sum + m.seconds, 0);
    const complexes = this.missions.reduce((sum, m) => sum + m.complexes, 0);
    this.totals.textContent =
      `${plural(this.missions.length, 'mission', 'missions')}, ${landed} landed, ` +
      `${plural(bombed, 'city', 'cities')} destroyed, ` +
      `${plural(complexes, 'complex', 'complexes')} destroyed, ${seconds} s of mission time.`;
  }
}
