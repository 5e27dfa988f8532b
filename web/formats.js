// What the page reads of the program's files, as pure functions of their text:
//
//   a recording (--record, --replay)     x7bomber recording 1
//                                        0 clock 45296.78     MS clock S
//                                        1520 key s           MS key K
//   the log of missions (X7_HISTORY_FILE) 2026-12-24 23:59:01<TAB>MOSCOW<TAB>landed<TAB>4512
//                                        <TAB>MOSCOW<TAB>3
//   a refusal (X7_REFUSAL_FILE)          recording<TAB>3<TAB>an empty line
//                                        option<TAB><TAB>unknown option '--bogus'
//
// A recording is read as the program reads it, up to the name of a key, which the page never
// needs: MS is digits (at most 12 after leading zeros, never less than the line before), S
// digits (at most 5 after leading zeros, below 86400) with two decimals; a line ends with LF,
// a CR before it allowed, and holds at most 255 characters. A log line is taken as a mission
// where the program's --history takes it, and the refusal is the one line the program writes
// for its host when it will not start, in place of the message it writes for a person.

export const RECORDING_VERSION_LINE = 'x7bomber recording 1';
// A recording far larger than any game is refused before it is read: a line a key, and a
// long game has a few thousand, though the game of a paste of megabytes, which the page
// records and saves like any other, has about ten bytes a key pasted.
export const MAX_RECORDING_BYTES = 32 * 1024 * 1024;
const LONGEST_LINE = 255; // characters, the CR before the LF included

// The events of a recording, each { ms, seed, key } (seed: a clock reading as --seed takes
// it, "45296.78"; key: a key's name as written, "Ctrl-C"; the other null), or { refused }
// with the number of its first bad line (1 for the version line).
export function readRecording(text) {
  const lines = text.split('\n');
  const last = lines.pop(); // not empty when the last line has no LF: it is cut off
  if (lines.length === 0 || withoutCR(lines[0]) !== RECORDING_VERSION_LINE) return { refused: 1 };
  const events = [];
  let earliest = 0;
  for (let i = 1; i < lines.length; ++i) {
    const event = lines[i].length > LONGEST_LINE ? null : readEvent(withoutCR(lines[i]));
    if (event === null || event.ms < earliest) return { refused: i + 1 };
    earliest = event.ms;
    events.push(event);
  }
  return last === '' ? { events } : { refused: lines.length + 1 };
}

const withoutCR = (line) => (line.endsWith('\r') ? line.slice(0, -1) : line);
// Digits with at most `digits` of them after any leading zeros, as a number; else null.
const number = (text, digits) =>
  /^\d+$/.test(text) && text.replace(/^0+(?=.)/, '').length <= digits ? Number(text) : null;

function readEvent(line) {
  const [time, word, ...rest] = line.split(' ');
  const value = rest.join(' ');
  const ms = number(time, 12);
  if (ms === null) return null;
  if (word === 'key') return value === '' ? null : { ms, seed: null, key: value };
  if (word !== 'clock') return null;
  const reading = /^(\d+)\.(\d\d)$/.exec(value);
  const seconds = reading === null ? null : number(reading[1], 5);
  if (seconds === null || seconds >= 86400) return null;
  return { ms, seed: `${seconds}.${reading[2]}`, key: null };
}

// The number of events of a recording the program has taken; 0 for one it would not.
export const eventCount = (text) => readRecording(text).events?.length ?? 0;

// The seed of the recording's last mission: its last clock reading, or null.
export function lastSeed(text) {
  const seeds = (readRecording(text).events ?? []).filter((e) => e.seed !== null);
  return seeds.length === 0 ? null : seeds[seeds.length - 1].seed;
}

// What tells the recording's last mission from any other: the events up to the clock
// reading that began it, without their times (a game replayed at any pace records the same
// events), as their number, the reading and a digest (FNV-1a) of the rest; null before the
// first mission.
export function missionKey(text) {
  const events = readRecording(text).events ?? [];
  const start = events.findLastIndex((e) => e.seed !== null);
  if (start < 0) return null;
  let digest = 0x811c9dc5;
  for (const event of events.slice(0, start)) {
    for (const c of `${event.seed ?? ''} ${event.key ?? ''}\n`) {
      digest = Math.imul(digest ^ c.charCodeAt(0), 0x01000193) >>> 0;
    }
  }
  return `${start + 1} ${events[start].seed} ${digest.toString(16).padStart(8, '0')}`;
}

// The characters typed at the end of a recording, after its last key of another kind (an
// Enter, an editing key): { typed, before }, the text they make and the recording without
// them; typed is '' when it ends with no such character.
export function trailingTyped(text) {
  const events = readRecording(text).events ?? [];
  let from = events.length;
  while (from > 0 && typedCharacter(events[from - 1].key) !== null) --from;
  const typed = events
    .slice(from)
    .map((e) => typedCharacter(e.key))
    .join('');
  if (typed === '') return { typed, before: text };
  const lines = text.split('\n');
  return { typed, before: `${lines.slice(0, from + 1).join('\n')}\n` };
}

// The character a key's name stands for when it types one (33 to 126 itself, and Space); null
// for any other key.
const typedCharacter = (key) => (key === 'Space' ? ' ' : key?.length === 1 ? key : null);

// A game its player stopped with Ctrl-C at a line entry (the one key that ends a game
// there) as it stood just before: its recording without that last key; null for a recording
// that does not end with it.
export function beforeBreak(text) {
  const events = readRecording(text).events ?? [];
  if (events.at(-1)?.key !== 'Ctrl-C') return null;
  return text.slice(0, text.lastIndexOf('\n', text.length - 2) + 1);
}

// The same recording with its first `count` events due at once and the rest as far after
// the last of those as recorded: the same game, its start taken at once.
export function dueAtOnce(text, count) {
  const { events } = readRecording(text);
  if (events === undefined || count === 0 || events.length === 0) return text;
  const from = events[Math.min(count, events.length) - 1].ms;
  const lines = text.split('\n');
  events.forEach((event, i) => {
    lines[i + 1] = lines[i + 1].replace(/^\d+/, String(Math.max(0, event.ms - from)));
  });
  return lines.join('\n');
}

// How a mission ended, as the log names it.
export const ENDINGS = ['landed', 'crashed', 'destroyed', 'fuel', 'quit', 'cut off'];

const printable = (text, longest) => text.length <= longest && /^[ -~]*$/.test(text);

// The mission of a log line ({ target, ending, seconds, bombed, complexes, recording }), or
// null for a line that is not one; recording is the name of the game's recording in the
// log's folder, '' when the line names none. The time the line gives is the program's clock, which the page does
// not show: it puts its own local time beside each mission.
export function missionOf(line) {
  const fields = withoutCR(line).split('\t');
  if (fields.length !== 6 && fields.length !== 7) return null;
  const [when, target, ending, seconds, bombed, complexes, recording = ''] = fields;
  const fine =
    printable(recording, 80) &&
    !/[/\\]/.test(recording) &&
    recording !== '.' &&
    recording !== '..' &&
    when.length === 19 &&
    printable(when, 19) &&
    target !== '' &&
    printable(target, 20) &&
    ENDINGS.includes(ending) &&
    /^\d{1,40}$/.test(seconds) &&
    printable(bombed, 20) &&
    /^\d{1,2}$/.test(complexes);
  if (!fine) return null;
  return {
    target,
    ending,
    seconds: Number(seconds),
    bombed,
    complexes: Number(complexes),
    recording,
  };
}

// What the program refused, from its line for the host: { what: 'option', 'recording' or
// 'run', line (the recording's bad line, or null), why }; null when the text is no such line.
export function readRefusal(text) {
  const found = /^(option|recording|run)\t(\d*)\t([^\t\n]+)\n$/.exec(text);
  if (found === null) return null;
  return { what: found[1], line: found[2] === '' ? null : Number(found[2]), why: found[3] };
}

// The line ends in a piece of a recording being written: the events it holds are its line
// ends less the version line's.
export function lineEnds(bytes) {
  let count = 0;
  for (let at = bytes.indexOf(10); at >= 0; at = bytes.indexOf(10, at + 1)) ++count;
  return count;
}
