#!/usr/bin/env python3
"""Mutation testing of the game core and the recording format.

Each mutant is one small change to one source file: a comparison or a logical operator
swapped (> to >=, == to !=, && to ||), a whole-number or decimal constant moved by one, true
and false exchanged, a statement deleted, or one side of an && or || deleted. For each
mutant the file is changed in place, the tests are rebuilt incrementally in their own build
folder (build-mutants), and the fast tests run with a time limit: the unit tests, the
transcript tests and the hostile inputs. A mutant that no test notices survives; the
survivors are written to build-mutants/survivors.txt as `file:line: mutation: the changed
line`, and every mutant's result to build-mutants/mutants.log.

The file is put back after every mutant, also when the run is stopped (Ctrl-C, SIGTERM,
SIGHUP) or a step fails; a pristine copy waits in build-mutants/pristine while a file is
changed, and a run that finds one there (a run killed outright) puts it back first.

    mutants/mutate.py                      every file of the core and the recording format
    MUTANTS_FILES='commands/*.cpp' ...     only these files (globs, separated by blanks)
    MUTANTS_TIMEOUT=30 ...                 seconds the tests of one mutant may take
    MUTANTS_BUILD=build-mutants ...        the build folder
    JOBS=5 ...                             parallel compile jobs
    mutants/mutate.py --list               the mutants, without building anything
"""

import glob
import os
import re
import signal
import subprocess
import sys
import time

# The files mutated unless MUTANTS_FILES names others.
FILES = "console/*.cpp game/*.cpp sim/*.cpp commands/*.cpp recordings/recording_format.cpp"

# The test programs built and run for every mutant, fastest to fail first.
TESTS = ["x7tests_console", "x7tests_game", "x7tests_hostile", "x7tests_transcripts",
         "x7tests_recordings"]
BUILT = TESTS + ["x7bomber"]

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Stopped(Exception):
    pass


def stop(signum, _frame):
    raise Stopped(signal.Signals(signum).name)


# --- which characters are code ------------------------------------------------------------

def code_mask(text):
    """A list of booleans, one per character: True where the character is code, False inside
    comments, string and character literals and preprocessor lines."""
    mask = [True] * len(text)
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":  # a preprocessor line, with its continuations
            j = i
            while j < n and (text[j] != "\n" or text[j - 1] == "\\"):
                j += 1
            mask[i:j] = [False] * (j - i)
            i = j
            continue
        if c == "\n":
            line_start = True
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            mask[i:j] = [False] * (j - i)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            mask[i:j] = [False] * (j - i)
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not is_word(text[i - 1])):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            j = text.find(")" + delimiter + '"', open_paren)
            j = n if j < 0 else j + len(delimiter) + 2
            mask[i:j] = [False] * (j - i)
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum()
                                            and i + 1 < n and text[i + 1].isalnum())):
            j = i + 1  # a digit separator (999'999) is no literal
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            mask[i:j] = [False] * (j - i)
            i = j
        else:
            i += 1
    return mask


def is_word(c):
    return c.isalnum() or c == "_"


# --- the mutants ---------------------------------------------------------------------------

SWAPS = {" < ": " <= ", " <= ": " < ", " > ": " >= ", " >= ": " > ", " == ": " != ",
         " != ": " == ", " && ": " || ", " || ": " && "}
# Binary operators stand between blanks (the formatter puts them there), which tells them from
# a template's brackets, << and ->.
OPERATOR = re.compile(r"(?<= )(<=|>=|==|!=|&&|\|\||<|>)(?= )")
NUMBER = re.compile(r"(?<![\w.'])(\d+\.\d*|\.\d+|\d(?:'?\d)*)([eE][-+]?\d+)?([fFuUlL]*)(?![\w.'])")
BOOLEAN = re.compile(r"\b(true|false)\b")
# A line that begins a declaration rather than a statement: deleting it cannot build.
DECLARATION = re.compile(
    r"^(const|constexpr|static|auto|using|int|float|double|bool|char|long|unsigned|std::|Ext |"
    r"return\b|break;|case |default:|namespace|struct|class|enum|template|public:|private:|"
    r"protected:|[A-Z]\w*(::\w+)*(<.*>)?[&*]? +[a-z_]\w* *[=;{(])")


class Mutant:
    def __init__(self, path, line, description, text):
        self.path, self.line, self.description, self.text = path, line, description, text


def mutants_of(path, text):
    mask = code_mask(text)
    lines = text.split("\n")
    starts = []
    offset = 0
    for line in lines:
        starts.append(offset)
        offset += len(line) + 1
    found, seen = [], {text}

    def add(number, description, new_text):
        if new_text not in seen:
            seen.add(new_text)
            found.append(Mutant(path, number + 1, description, new_text))

    def code_of(number):
        start = starts[number]
        return "".join(c if mask[start + k] else " " for k, c in enumerate(lines[number]))

    def replaced(number, begin, end, new):
        at = starts[number]
        return text[:at + begin] + new + text[at + end:]

    for number, line in enumerate(lines):
        code = code_of(number)
        if not code.strip() or "assert(" in code:
            continue
        for m in OPERATOR.finditer(code):
            op = m.group(1)
            new = SWAPS[" " + op + " "].strip()
            add(number, f"`{op}` to `{new}`", replaced(number, m.start(), m.end(), new))
            if op in ("&&", "||"):
                left, right = operands(line, code, m.start() - 1, m.end() + 1)
                if left is not None:
                    add(number, f"`{line[left:m.start() - 1].strip()} {op}` deleted",
                        replaced(number, left, m.end() + 1, ""))
                if right is not None:
                    add(number, f"`{op} {line[m.end() + 1:right].strip()}` deleted",
                        replaced(number, m.start() - 1, right, ""))
        for m in NUMBER.finditer(code):
            digits, exponent, suffix = m.group(1), m.group(2) or "", m.group(3)
            for step in (1, -1):
                value = moved(digits, step)
                if value is None:
                    continue
                add(number, f"`{m.group(0)}` to `{value}{exponent}{suffix}`",
                    replaced(number, m.start(), m.end(), value + exponent + suffix))
        for m in BOOLEAN.finditer(code):
            new = "false" if m.group(1) == "true" else "true"
            add(number, f"`{m.group(1)}` to `{new}`", replaced(number, m.start(), m.end(), new))
        span = statement_at(lines, code_of, number)
        if span is not None:
            first, last = span
            shown = " ".join(lines[k].strip() for k in range(first, last + 1))
            at, end = starts[first], starts[last] + len(lines[last])
            indent = len(lines[first]) - len(lines[first].lstrip())
            blank = "\n" * (last - first)  # every later line keeps its number
            add(first, f"statement `{shorten(shown)}` deleted",
                text[:at + indent] + "{}" + blank + text[end:])
    return found


def moved(digits, step):
    """The literal moved by one, in its own notation; None where that makes no sense."""
    if "'" in digits:
        digits = digits.replace("'", "")
    if "." in digits:
        value = float(digits) + step
        if value < 0:
            return None
        return repr(value)
    if len(digits) > 1 and digits.startswith("0"):
        return None  # octal
    value = int(digits) + step
    return None if value < 0 else str(value)


def operands(line, code, before, after):
    """The two operands of the && or || that stands between `before` and `after`: where the
    left one begins and where the right one ends, on this line, at the same depth of
    parentheses and up to the next && or ||; None for one that is not plain to see."""
    stops = ";,?{}"

    def stop_at(k):  # a ternary's colon stops an operand, a scope's :: does not
        return code[k] in stops or (code[k] == ":" and ":" not in (code[k - 1:k], code[k + 1:k + 2]))

    depth, i = 0, before
    while i > 0:
        c = code[i - 1]
        if c in ")]":
            depth += 1
        elif c in "([":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and (stop_at(i - 1) or code[i - 2:i] in ("&&", "||")
                             or (c == "=" and code[i - 2] not in "=!<>" and code[i] != "=")):
            break
        i -= 1
    left_text = code[i:before]
    left = i + len(left_text) - len(left_text.lstrip())
    if code.startswith("return ", left):
        left += len("return ")
    depth, j = 0, after
    while j < len(code):
        c = code[j]
        if c in "([":
            depth += 1
        elif c in ")]":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and (stop_at(j) or code[j:j + 2] in ("&&", "||")):
            break
        j += 1
    while j > after and line[j - 1] == " ":
        j -= 1
    return (left if code[left:before].strip() else None,
            j if code[after:j].strip() else None)


def statement_at(lines, code_of, number):
    """The lines of the statement that begins at this line, when it is one that can go: a
    whole statement (of at most six lines) that declares nothing."""
    first = code_of(number).strip()
    if not first or DECLARATION.match(first) or first.startswith(("}", "{", "else")):
        return None
    previous = number - 1
    while previous >= 0 and not code_of(previous).strip():
        previous -= 1
    if previous >= 0 and not code_of(previous).rstrip().endswith((";", "{", "}", ")", "else",
                                                                 ":")):
        return None
    if re.match(r"^(if|for|while|switch|do)\b", first) and not first.endswith(";"):
        return None  # a statement with a block: its lines go one by one
    depth = 0
    for last in range(number, min(number + 6, len(lines))):
        code = code_of(last)
        depth += code.count("(") - code.count(")") + code.count("{") - code.count("}")
        if code.rstrip().endswith(";") and depth == 0:
            return number, last
        if depth < 0:
            return None
    return None


def shorten(text, width=60):
    text = re.sub(r" +", " ", text)
    return text if len(text) <= width else text[:width - 3] + "..."


# --- building and testing ------------------------------------------------------------------

def run(command, timeout, log):
    """Runs a command in a process group of its own; its status, or None when the time ran
    out (the group is killed then, and also when the run is stopped)."""
    child = subprocess.Popen(command, cwd=SOURCE, stdout=log, stderr=subprocess.STDOUT,
                             start_new_session=True)
    try:
        return child.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    finally:
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()


def build(folder, jobs, log):
    return run(["cmake", "--build", folder, "-j", str(jobs), "--target"] + BUILT, 1800, log) == 0


def test(folder, timeout, log):
    """The test program that failed, "timeout", or None when every test passed."""
    deadline = time.monotonic() + timeout
    for name in TESTS:
        left = deadline - time.monotonic()
        status = None if left <= 0 else run(
            [os.path.join(folder, name), "--gtest_brief=1", "--gtest_fail_fast"], left, log)
        if status is None:
            return "timeout"
        if status != 0:
            return name
    return None


class Pristine:
    """Keeps a file's own text on disk while it is mutated, and puts it back."""

    def __init__(self, folder):
        self.folder = os.path.join(folder, "pristine")

    def copy_of(self, path):
        return os.path.join(self.folder, path)

    def keep(self, path, text):
        os.makedirs(os.path.dirname(self.copy_of(path)), exist_ok=True)
        with open(self.copy_of(path), "w", encoding="utf-8") as f:
            f.write(text)

    def put_back(self, path):
        with open(self.copy_of(path), encoding="utf-8") as f:
            text = f.read()
        write(os.path.join(SOURCE, path), text)
        os.remove(self.copy_of(path))

    def left_over(self):
        kept = []
        for root, _dirs, files in os.walk(self.folder):
            kept += [os.path.relpath(os.path.join(root, f), self.folder) for f in files]
        return kept


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def chosen_files():
    patterns = os.environ.get("MUTANTS_FILES", "").split() or FILES.split()
    files = []
    for pattern in patterns:
        matched = sorted(glob.glob(pattern, root_dir=SOURCE))
        if not matched:
            sys.exit(f"mutants: no file matches {pattern}")
        files += [f for f in matched if f not in files]
    return files


def main():
    files = chosen_files()
    if "--list" in sys.argv[1:]:
        count = 0
        for path in files:
            with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
                for m in mutants_of(path, f.read()):
                    print(f"{m.path}:{m.line}: {m.description}")
                    count += 1
        print(f"{count} mutants in {len(files)} files")
        return 0

    folder = os.path.join(SOURCE, os.environ.get("MUTANTS_BUILD", "build-mutants"))
    jobs = int(os.environ.get("JOBS", "5"))
    timeout = float(os.environ.get("MUTANTS_TIMEOUT", "30"))
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, stop)
    # A shell starts a background job with SIGQUIT ignored, and a test may send it.
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)

    os.makedirs(folder, exist_ok=True)
    pristine = Pristine(folder)
    for path in pristine.left_over():
        pristine.put_back(path)
        print(f"mutants: {path} put back as it was, after a run that was stopped")

    log_path = os.path.join(folder, "build.log")
    with open(log_path, "w", encoding="utf-8") as log:
        configured = run(["cmake", "--preset", "test", "-B", folder], 600, log) == 0
        if not configured or not build(folder, jobs, log):
            sys.exit(f"mutants: the tests do not build; see {log_path}")
        if test(folder, 10 * timeout, log) is not None:
            sys.exit(f"mutants: the tests fail with no mutant; see {log_path}")

    survivors_path = os.path.join(folder, "survivors.txt")
    results_path = os.path.join(folder, "mutants.log")
    counts = {"killed": 0, "survived": 0, "timeout": 0, "not built": 0}
    with open(survivors_path, "w", encoding="utf-8") as survivors, \
            open(results_path, "w", encoding="utf-8") as results, \
            open(log_path, "a", encoding="utf-8") as log:
        for path in files:
            with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
                original = f.read()
            mutants = mutants_of(path, original)
            pristine.keep(path, original)
            try:
                for index, m in enumerate(mutants, 1):
                    write(os.path.join(SOURCE, path), m.text)
                    log.write(f"\n=== {m.path}:{m.line}: {m.description}\n")
                    log.flush()
                    if not build(folder, jobs, log):
                        result = "not built"
                    else:
                        failed = test(folder, timeout, log)
                        result = ("survived" if failed is None else
                                  "timeout" if failed == "timeout" else "killed")
                    counts[result] += 1
                    where = f"{m.path}:{m.line}: {m.description}"
                    results.write(f"{result}: {where}\n")
                    results.flush()
                    print(f"[{path} {index}/{len(mutants)}] {where}: {result}", flush=True)
                    if result == "survived":
                        changed = m.text.split("\n")[m.line - 1].strip()
                        survivors.write(f"{where}: {changed}\n")
                        survivors.flush()
            except Stopped as why:
                print(f"mutants: stopped by {why}", flush=True)
                return 1
            finally:
                pristine.put_back(path)
    print(f"mutants: {counts['killed']} killed, {counts['timeout']} timed out, "
          f"{counts['survived']} survived, {counts['not built']} did not build; "
          f"survivors in {os.path.relpath(survivors_path, SOURCE)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
