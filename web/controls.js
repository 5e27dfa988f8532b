// The controls below the game, which act on it (game.js) and give the focus back to it: Go on
// (a game stopped by Ctrl-C, from before the break), New game, Save recording, Save the game before, Open recording…, the replay's bar (its progress,
// its speed, To the end), and the two links (the whole game; a new mission with the seed of
// the game's last one). showGame() draws what they show of the game.
import { MAX_RECORDING_BYTES, lastSeed } from './formats.js';
import { Phase } from './game.js';
import { LINK_KEY, packLink } from './shared_links.js';

const element = (id) => document.getElementById(id);
const encoder = new TextEncoder();

// A name for a downloaded recording: x7bomber-2026-12-23-180512.x7rec, the local time.
function recordingName(date) {
  const two = (n) => String(n).padStart(2, '0');
  return (
    `x7bomber-${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-` +
    `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}.x7rec`
  );
}

export function download(bytes, name, type = 'text/plain') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // Revoked once the browser has surely taken it; at once would cut some downloads short.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// The controls as the game stands: New game once it has ended, and Go on when Ctrl-C ended it, the replay's bar while one
// plays at its pace, Save the game before while there is one.
export function showGame(game) {
  element('new-game').hidden = game.phase !== Phase.ended;
  element('go-on').hidden = game.phase !== Phase.ended || game.beforeBreak === null;
  element('save-previous').hidden = game.previous === null;
  const bar = element('replay');
  bar.hidden = game.phase !== Phase.replaying;
  if (bar.hidden) return;
  const { name, events, speed } = game.replay;
  const progress = element('replay-progress');
  progress.max = events;
  progress.value = game.events;
  element('replay-text').textContent = `Replaying ${name}: ${game.events} of ${events} events.`;
  element('replay-speed').value = speed;
}

// The speed chosen for a replay.
export const chosenSpeed = () => element('replay-speed').value;

// notes: { status(text), tell(text) } beside the game.
export function connectControls(game, views, notes) {
  const after = (action) => async () => {
    await action();
    views.focus();
  };
  element('new-game').addEventListener(
    'click',
    after(() => {
      notes.tell('');
      game.start();
    }),
  );
  element('go-on').addEventListener(
    'click',
    after(() => game.goOn()),
  );
  const save = (text, what) => {
    download(encoder.encode(text), recordingName(new Date()));
    notes.status(`${what} saved as a recording in your downloads.`);
  };
  element('save-recording').addEventListener(
    'click',
    after(() => {
      const text = game.recordingText();
      if (text === '') notes.status('This game has no recording yet.');
      else save(text, 'This game is');
    }),
  );
  element('save-previous').addEventListener(
    'click',
    after(() => save(game.previous, 'The game before is')),
  );
  const openRecording = element('open-recording');
  const recordingFile = element('recording-file');
  openRecording.addEventListener('click', () => recordingFile.click());
  recordingFile.addEventListener('cancel', () => views.focus());
  recordingFile.addEventListener('change', async () => {
    const file = recordingFile.files[0];
    recordingFile.value = '';
    if (file === undefined) return;
    if (file.size > MAX_RECORDING_BYTES) {
      notes.tell(`${file.name} is far larger than any game's recording, and was not read.`);
      views.focus();
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      notes.tell(`${file.name} could not be read: ${error.message ?? error}`);
      views.focus();
      return;
    }
    await game.watch(file.name, bytes, chosenSpeed());
  });
  element('replay-end').addEventListener(
    'click',
    after(() => game.restartReplay(null)),
  );
  element('replay-speed').addEventListener('change', (event) => {
    game.restartReplay(event.target.value);
  });

  const here = () => location.href.replace(/[?#].*$/, '');
  // A page opened from disk gives a link to its own file: what replays the game in any copy of
  // the page is the part from the # on.
  const fromDisk = () =>
    location.protocol === 'file:'
      ? ' This page is a file on this computer: put the part from # on after the address of any copy of the page.'
      : '';
  const share = async (link, what, anywhere = '') => {
    const field = element('link');
    field.value = link;
    try {
      await navigator.clipboard.writeText(link);
      notes.status(`${what} copied.${anywhere}`);
      element('link-box').hidden = true;
    } catch {
      notes.status(`${what} is below, to copy.${anywhere}`);
      element('link-box').hidden = false;
      field.select();
    }
  };
  element('copy-link').addEventListener(
    'click',
    after(async () => {
      const text = game.recordingText();
      if (text === '') return;
      const packed = await packLink(encoder.encode(text));
      await share(`${here()}#${LINK_KEY}=${packed}`, 'A link that replays this game', fromDisk());
    }),
  );
  element('copy-seed-link').addEventListener(
    'click',
    after(async () => {
      const seed = lastSeed(game.recordingText());
      if (seed === null) {
        notes.status('This game has no mission yet to give its seed.');
        return;
      }
      await share(`${here()}?seed=${seed}`, `A link to a new mission with the seed ${seed}`);
    }),
  );
}
