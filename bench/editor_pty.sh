#!/usr/bin/env bash
# The editor on an 80x25 pseudo-terminal beside GNU nano (--breaklonglines --fill=60) and
# vim (tw=60 fo+=a nojoinspaces, which re-flows the paragraph on every key), all three on
# the same 56 KB text (999 lines, paragraphs of 10 to 40 lines filled at 60; the editor's
# text space of 64 KiB, 4 bytes a line included, holds no more at this many lines) in the
# same run: ordinary typing in a paragraph and typing at the top of a 40-line paragraph
# (key to last byte, CPU and bytes a key), a line scroll (bytes) and the rest (CPU,
# wake-ups). The editor runs in bench_editor_pty, the memo screen's window and loop with
# room for the whole text (the memo screen holds 200 lines). nano and vim are Debian
# packages installed here when missing (as root). The bytes beside the floor of one a
# changed cell are measured headless, in bench_textedit.
set -euo pipefail
build=${1:-build}
exe="$build/bench_editor_pty"
if [ ! -x "$exe" ]; then echo "editor_pty: $exe is not built"; exit 0; fi
missing=()
for p in nano vim; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "editor_pty: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null ||
      echo "editor_pty: could not install ${missing[*]}; they are left out"
  else
    echo "editor_pty: to compare, install them with: sudo apt-get install ${missing[*]}"
  fi
fi
python3 - "$(realpath "$exe")" "$(dirname "$0")" <<'PY'
import atexit, os, random, shutil, statistics, sys, tempfile

exe = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from pty_run import Run
root = tempfile.mkdtemp(prefix="corvalin-editor-pty.")
atexit.register(shutil.rmtree, root, True)
text = os.path.join(root, "memo.txt")

# Paragraphs of 10, 20, 30 and 40 lines in turn, an empty line between: the 30-line ones
# start at lines 33, 137, ..., the 40-line ones at 64, 168, .... The words are drawn at
# random (the same every run), so no two lines are alike and a terminal library's scroll
# detection sees prose; no word ends a sentence, so no editor's rule for the space after
# one changes a line. The 40-line paragraphs are
# full lines of 60 characters and a short last one: a character typed at the top carries
# a word down through every line, and taking it back pulls every line's first word up.
words = "the engine computes tables of numbers with great care she wrote notes".split()
pick = random.Random(15)


def filled(count, width):
    """`count` lines of words drawn at random, each filled up to `width`."""
    out, line = [], ""
    while len(out) < count:
        word = pick.choice(words)
        if line and len(line) + 1 + len(word) > width:
            out.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return out


def full_line():
    while True:
        line = ""
        while len(line) + 1 + len(word := pick.choice(words)) <= 60:
            line = f"{line} {word}" if line else word
        if len(line) == 60:
            return line


lines, size = [], 10
while len(lines) + size < 1000:
    if size == 40:
        lines += [full_line() for _ in range(39)] + filled(1, 30)
    else:
        lines += filled(size, 60)
    lines.append("")
    size = 10 if size == 40 else size + 10
with open(text, "w") as f:
    f.write("\n".join(lines) + "\n")
text_bytes = os.path.getsize(text)

TYPING = (150, 20)      # the middle of a 30-line paragraph
TOP_OF_40 = (168, 1)    # the first column of a 40-line paragraph
KEYS = ["a", "b", "c", " ", "\x7f", "\x7f", "\x7f", "\x7f"]  # a word typed and taken back
CASCADE = ["a", "\x7f"]  # at the top of a 40-line paragraph each one re-flows all of it


def corvalin(line, column, typing):
    return [exe, text, str(line), str(column)], "\x1b[B"


def nano(line, column, typing):
    return ["nano", "--ignorercfiles", "--breaklonglines", "--fill=60",
            f"+{line},{column}", text], "\x1bOB"


def vim(line, column, typing):
    args = ["vim", "-u", "NONE", "-i", "NONE", "-N", "-n",
            "-c", "set tw=60 fo+=a nojoinspaces backspace=2", "-c", f"call cursor({line},{column})"]
    return args + (["-c", "startinsert"] if typing else []) + [text], "j"


editors = [("corvalin", corvalin)]
editors += [(name, f) for name, f in (("nano", nano), ("vim", vim)) if shutil.which(name)]


def answered(args, keys):
    """An editor that did not start or left keys unanswered measured nothing."""
    silent = sum(k.bytes == 0 for k in keys)
    if silent:
        sys.exit(f"editor_pty: {args[0]} did not answer {silent} of {len(keys)} keys")


def typed(make, place, keys, rounds):
    """Per key of all but the first round (which warms up): latency, CPU, bytes."""
    args, _ = make(*place, True)
    run = Run(args, root, root, 0.5)
    idle = run.rest(3.0) if place == TYPING else None
    keys = [run.key(k, 0.05) for _ in range(rounds) for k in keys][len(keys):]
    run.end()
    answered(args, keys)
    return keys, idle


def scrolled(make, downs=60):
    """Bytes of each Down that moves the window a line (the last half of them)."""
    args, down = make(1, 1, False)
    run = Run(args, root, root, 0.5)
    answers = [run.key(down, 0.05) for _ in range(downs)][downs // 2:]
    run.end()
    answered(args, answers)
    return statistics.median(k.bytes for k in answers)


# Each measure runs the editors one after another, so a change in the machine's load
# between measures falls on all three alike; medians keep a stray slow key out.
results = {name: {} for name, _ in editors}
for name, make in editors:
    typing, (results[name]["rest cpu"], results[name]["rest wakeups"]) = typed(make, TYPING, KEYS, 11)
    results[name].update({
        "typing ms": statistics.median(k.ms for k in typing),
        "typing us": statistics.median(k.cpu for k in typing),
        "typing bytes": statistics.mean(k.bytes for k in typing),
    })
for name, make in editors:
    top, _ = typed(make, TOP_OF_40, CASCADE, 41)
    results[name].update({
        "top ms": statistics.median(k.ms for k in top),
        "top us": statistics.median(k.cpu for k in top),
        "top bytes": statistics.median(k.bytes for k in top),
    })
for name, make in editors:
    results[name]["scroll bytes"] = scrolled(make)
mine, nano_r = results["corvalin"], results.get("nano")
goals = {  # the goal's text and whether corvalin meets it ("near" 105: within a quarter)
    "typing ms": ("<= nano", nano_r is None or mine["typing ms"] <= nano_r["typing ms"]),
    "typing us": ("<= nano", nano_r is None or mine["typing us"] <= nano_r["typing us"]),
    "typing bytes": ("", True),
    "top ms": ("< 0.5", mine["top ms"] < 0.5),
    "top us": ("< 300", mine["top us"] < 300),
    "top bytes": ("", True),
    "scroll bytes": ("~105", mine["scroll bytes"] <= 1.25 * 105),
    "rest cpu": ("0", mine["rest cpu"] < 0.01),
    "rest wakeups": ("0", mine["rest wakeups"] < 0.5),
}
labels = {
    "typing ms": "typing in a paragraph: key to last byte, median ms",
    "typing us": "typing in a paragraph: CPU a key, median us",
    "typing bytes": "typing in a paragraph: bytes a key, mean",
    "top ms": "re-flow of a 40-line paragraph: median key, ms",
    "top us": "re-flow of a 40-line paragraph: CPU a key, us",
    "top bytes": "re-flow of a 40-line paragraph: bytes a key",
    "scroll bytes": "line scroll: bytes, median",
    "rest cpu": "at rest: CPU ms a second",
    "rest wakeups": "at rest: wake-ups a second",
}
print(f"editor_pty: {len(lines)} lines, {text_bytes} bytes, margin 60, 80x25 pseudo-terminal")
names = [name for name, _ in editors]
print(f"  {'measure':<50}" + "".join(f"{n:>10}" for n in names) + f"  {'goal':<8}")
failed = False
for key, label in labels.items():
    goal, met = goals[key]
    failed |= not met
    cells = "".join(f"{results[n][key]:>10.{0 if 'bytes' in key else 2}f}" for n in names)
    print(f"  {label:<50}{cells}  {goal:<8}{'' if met else ' MISSED'}")
sys.exit(1 if failed else 0)
PY
