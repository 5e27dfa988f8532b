// The map of a mission beside the game: the SVG the program draws of it (program/host_maps),
// read from the file it writes each map into, a record at a time:
//
//   x7map 2 ended 48213\n<svg ...>   mission 2's map once it ended
//   x7map 4 stopped 40112\n<svg ...> mission 4's map when the game stopped in it (a quit, or
//                                    Ctrl+C, which it may go on from)
//   x7map 3 flying 30110\n<svg ...>  mission 3's map so far, while a recorded game is replayed
//   x7map 3 hidden 0\n               the map so far is to be shown no more
//
// The panel shows an ended map, and a map so far only while the page replays a recording at
// its pace: never in a game being played, since it shows what the game hides. It has a
// zoom, a button that saves the map as an SVG file, and the mission told in words (the SVG's
// own description, one event a line), which the picture names as its description too.

const decoder = new TextDecoder();

// The record that `bytes`, the map file's whole content, holds: { mission, state, svg }, or
// null while it is not whole yet.
export function readMapRecord(bytes) {
  const end = bytes.indexOf(10);
  if (end < 0) return null;
  const header = decoder.decode(bytes.subarray(0, end)).split(' ');
  if (header.length !== 4 || header[0] !== 'x7map') return null;
  const [, mission, state, length] = header;
  if (!['ended', 'stopped', 'flying', 'hidden'].includes(state) || !/^\d+$/.test(length)) {
    return null;
  }
  const svg = bytes.subarray(end + 1);
  if (svg.length < Number(length)) return null;
  return { mission: Number(mission), state, svg: decoder.decode(svg.subarray(0, Number(length))) };
}

// The SVG text as an element of this document, or null when it is not one.
function svgElement(text) {
  const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
  const root = parsed.documentElement;
  if (root.namespaceURI !== 'http://www.w3.org/2000/svg' || root.localName !== 'svg') return null;
  if (parsed.getElementsByTagName('parsererror').length > 0) return null;
  return document.importNode(root, true);
}

const ZOOMS = [1, 1.5, 2, 3]; // the zoom's steps, as parts of the panel's width

export class MissionMap {
  // elements: { panel, heading, view, words, zoomOut, zoomIn, save, close };
  // download(bytes, name, type) saves a file.
  constructor(elements, download) {
    this.elements = elements;
    this.download = download;
    this.shown = null; // the record shown: { mission, state, svg }, or null
    this.zoom = 0;
    elements.zoomOut.addEventListener('click', () => this.#zoomBy(-1));
    elements.zoomIn.addEventListener('click', () => this.#zoomBy(+1));
    elements.save.addEventListener('click', () => this.#save());
    elements.close.addEventListener('click', () => this.hide());
    this.#showZoom();
  }

  // A record read from the program: shown, or the map so far taken away. `replaying` says
  // whether the page replays a recording at its pace now.
  told(record, replaying) {
    if (record.state === 'hidden' || (record.state === 'flying' && !replaying)) {
      if (this.shown?.state === 'flying') this.hide();
      return;
    }
    this.show(record);
  }

  // An ended mission's map, or one so far, in the panel.
  show(record) {
    const svg = svgElement(record.svg);
    if (svg === null) return;
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    svg.setAttribute('focusable', 'false');
    const { panel, heading, view, words } = this.elements;
    view.replaceChildren(svg);
    const title = svg.querySelector('title')?.textContent ?? '';
    heading.textContent =
      record.state === 'flying' ? 'Map of the mission so far' : 'Map of the mission';
    view.setAttribute('aria-label', title);
    const lines = (svg.querySelector('desc')?.textContent ?? '').split('\n').filter((l) => l);
    words.replaceChildren(
      ...lines.map((line) => {
        const item = document.createElement('li');
        item.textContent = line;
        return item;
      }),
    );
    this.shown = record;
    panel.hidden = false;
    this.#showZoom();
    document.documentElement.classList.add('map-shown');
  }

  hide() {
    this.shown = null;
    this.elements.panel.hidden = true;
    this.elements.view.replaceChildren();
    this.elements.words.replaceChildren();
    document.documentElement.classList.remove('map-shown');
  }

  #zoomBy(step) {
    this.zoom = Math.max(0, Math.min(ZOOMS.length - 1, this.zoom + step));
    this.#showZoom();
  }

  #showZoom() {
    const { view, zoomOut, zoomIn } = this.elements;
    view.style.setProperty('--map-zoom', String(ZOOMS[this.zoom]));
    zoomOut.disabled = this.zoom === 0;
    zoomIn.disabled = this.zoom === ZOOMS.length - 1;
  }

  #save() {
    if (this.shown === null) return;
    const name =
      this.shown.mission > 0
        ? `x7bomber-mission-${this.shown.mission}.svg`
        : 'x7bomber-mission.svg';
    this.download(new TextEncoder().encode(this.shown.svg), name, 'image/svg+xml');
  }
}
