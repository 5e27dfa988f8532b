// The line view: the game as whole lines that wrap, for a phone, a screen reader or a
// braille display. The program runs with --plain on a terminal in its own line mode, so it
// writes its plain transcript (whole lines, no escape sequences, no live redraw of an
// entry) and takes a line at a time; the view shows that transcript as lines of text in a
// live log, the newest last, and takes what the player types from one ordinary text field:
// Enter there sends the field's text and a line end, as a terminal in line mode does.
//
// The field's description says how the game asks:
// - a prompt that ends its line unfinished ("COMMAND? ", "NEW COURSE? ", the autopilot's
//   "(S,M,H)? ", "GO AGAIN (Y/N)? ") wants an entry;
// - a question that stands on lines of its own and waits (the key after the title, "Quit,
//   are you sure?(y/n)") wants one key: the program takes the line's first character, or
//   Enter when the line is empty.
// The game only ever waits at one of these with all its output written, and it runs to its
// next wait inside the event that gave it the keys, so the last line tells which one it is.

const encoder = new TextEncoder();
// A line a reader skips: empty, or only the game's mark before or after a prompt (an escape
// character, shown as its glyph, and a parenthesis).
const SILENT = /^(\u2190[()])?$/;

const HINTS = {
  entry: 'Type an entry and press Enter.',
  key:
    'The game waits for one key: Enter sends the first character typed, ' +
    'or Enter itself when the field is empty.',
  ended: 'The game has ended and stays here; New game starts another.',
};

export class ReaderView {
  // log: the role="log" element; field: the text input; hint: the element that describes
  // the field. send(bytes) gives the game its keys.
  constructor({ log, field, hint }, send) {
    this.log = log;
    this.field = field;
    this.hint = hint;
    this.decoder = new TextDecoder();
    this.open = null; // the last line while it has no line end yet
    this.ended = false;
    field.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      event.preventDefault();
      // A game that has ended takes no more keys, and its lines stay as they are.
      if (this.ended) return;
      const text = field.value;
      field.value = '';
      send(encoder.encode(`${text}\n`));
    });
    this.showHint();
  }

  // True while the game's last line is whole: it waits for one key, not an entry.
  get wantsKey() {
    return this.open === null;
  }

  // An empty log for a new game.
  reset() {
    this.log.replaceChildren();
    this.decoder = new TextDecoder();
    this.open = null;
    this.ended = false;
    this.field.value = '';
    this.showHint();
  }

  // What the program writes: its lines end with "\n". A line is one paragraph; the text that
  // continues an open line (the entry after its prompt) is added to it as a text node of its
  // own, so that a screen reader reads out only what is new.
  write(bytes) {
    const parts = this.decoder.decode(bytes, { stream: true }).split('\n');
    parts.forEach((part, i) => {
      const last = i === parts.length - 1;
      if (part === '' && last) return;
      if (this.open === null) {
        this.open = document.createElement('p');
        this.log.append(this.open);
      }
      if (part !== '') this.open.append(part);
      if (last) return;
      // The game's marks around a prompt and its empty lines are shown, not read aloud.
      if (SILENT.test(this.open.textContent)) this.open.setAttribute('aria-hidden', 'true');
      this.open = null;
    });
    this.log.scrollTop = this.log.scrollHeight;
    this.showHint();
  }

  // The program has ended: the field takes nothing more.
  end() {
    this.ended = true;
    this.showHint();
  }

  focus() {
    this.field.focus();
  }

  showHint() {
    const text = HINTS[this.ended ? 'ended' : this.wantsKey ? 'key' : 'entry'];
    if (this.hint.textContent !== text) this.hint.textContent = text;
  }
}
