#!/usr/bin/env python3
"""Plays nvs2mid's MusicXML scores in MuseScore 3 and compares what it plays
with nvs2mid's own MIDI file.

For each case nvs2mid writes the MIDI file and the score; MuseScore imports
the score (headless, through xvfb-run) and exports its MIDI file. The case
passes when MuseScore's log reports no error, and its MIDI file has

- the same notes: channel, pitch and onset within one tick, after MuseScore's
  480 ticks a quarter are brought to nvs2mid's;
- the same lengths within one tick, where the source plays every note for
  its full length (Q8): MuseScore plays a note for its written length, as
  it does not read MusicXML's `release`;
- the same tempo map, and each channel's program.

Usage: playback_check.py NVS2MID WORK_DIR EXAMPLES_DIR
Exits 77 (skipped) without mscore3 or xvfb-run.
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys

MUSESCORE_TIMEOUT = 120

# Generated pieces: (name, DEV or None, source, full length, slack). Onsets
# and lengths agree within one tick, plus `slack`: the score gives a
# tuplet's tones even shares while the listing rounds each down and gives
# the remainder r of `count` tones to the last one, so tone k starts
# k * r / count ticks later in the score.
GENERATED = [
    # 3 in 48, 5 in 96 (r 1: at most 0.8), 6 in 96 and 7 in 168: within a tick.
    ("tuplets", None,
     "T120 Q8 {C D E}4 {C D E F G}2 C4 | {C D E F G A}2 C2 | {C D E F G A B}2.. C8 |\n",
     True, 0),
    ("uneven_tuplets", None, "T120 Q8 {C D E F G}2 C4 C4 | C1 |\n", True, 0),
    # 7 in 96: r 5, the sixth tone 30 / 7 ticks later; the next bar exact.
    ("uneven_tuplet_of_seven", None, "T120 Q8 {C D E F G A B}2 C2 | C1 |\n", True, 30 / 7),
    ("tempo_in_short_bars", None,
     "T120 Q8 C4 C4 C4 C4 | C4 C8 T60 | C4 C4 C4 C4 | T90 C2 | T150 C4 D4 E4 F4 |\n", True, 0),
    ("dev96", "96", "T100 Q8 C4 D8 E8 F2 | {C D E}4 G2. | C1 |\n", True, 0),
    # MuseScore keeps a bar to whole 64ths of a whole note: at 97 ticks a
    # whole note only bars of whole notes (97 ticks) are that. The MIDI file
    # has 4 ticks to a listing tick; 5 in 97 leaves r 2, the last tone 8 / 5
    # listing ticks off.
    ("dev97", "97", "T100 Q8 C1 | {C D E}1 | (C E G)1 | {C D E F G}1 | C1 |\n", True,
     4 * 8 / 5),
    ("dev384", "384", "T100 Q8 C4 D16 E16 F8 G2 | {C D E F G}4 A2. | C1 |\n", True, 0),
    ("silent_notes", None, "T120 C4 E-300 C4 R2 | O9 G4 A4 B4 R4 | O4 C1 |\n", False, 0),
    ("slurs_and_dynamics", None,
     "T120 V4 C4^ D4 E4 F4 | V12 G4^ A4^ B4 R4 | @V100 C8^ D8 E4 R2 |\n", False, 0),
]

# Pieces that play a form, the score writing it with repeats and endings:
# (name, {file: text}, piece file, backward repeats the score must hold).
# MuseScore plays the repeats; its MIDI file must equal the unrolled one.
FORM_TUNE = "T96 Q8 L4 C D E F | G A B > C | < C1 | E E E E | F F F F | T60 G G G G |\n"
FORM_SECTIONS = ("section A bars 1\nsection X bars 2\nsection Y bars 3\nsection Z bars 4\n"
                 "section B bars 5\nsection S bars 6\n")
JIG = (":6/8: T110 Q8 L8 G A B > C < B A | G4 B8 D4. | E8 F G A G F | E4. D4. |\n"
       "L8 D E F G A B | > C < B A G4. | A8 B A G F E | D4. G4. |\n")
KEYS = "T100 Q8 :#2: L4 D E F G | A1 | :-3: E F G A | B1 |\n"
FORM_PIECES = [
    ("form_jig", {"jig.NVS": JIG},
     "section A bars 1-4\nsection B bars 5-8\nform |: A :| |: B :|\npart jig\n", 2),
    ("form_aaba_endings", {"tune.NVS": FORM_TUNE},
     FORM_SECTIONS + "form |: A [1 X :| [2 Y B A\npart tune\npart tune name=Low transpose=-12\n",
     1),
    ("form_three_endings", {"tune.NVS": FORM_TUNE},
     FORM_SECTIONS + "form |: A [1 X :| [2 Y :| [3 Z B\npart tune\n", 2),
    # The repeat after the tempo change is written once, its tempo marked at its start.
    ("form_across_a_tempo_change", {"tune.NVS": FORM_TUNE},
     FORM_SECTIONS + "form A |: S :| |: A B :|\npart tune\n", 2),
    ("form_across_a_key_change", {"keys.NVS": KEYS},
     "section D bars 1-2\nsection F bars 3-4\nform |: D :| |: F :| D\npart keys\n", 2),
    # Written out: the second pass of Y would come back at S's tempo, unmarked.
    ("form_written_out", {"tune.NVS": FORM_TUNE},
     FORM_SECTIONS + "form X |: Y S :| B\npart tune\n", 0),
]


def midi_events(path):
    """(ticks per quarter, notes, tempos, programs) of a MIDI file.

    notes: sorted (channel, pitch, onset, length); tempos: [(tick, micros)]
    with repeats of the same tempo dropped; programs: {channel: program}."""
    text = subprocess.run(["midicsv", path], capture_output=True, text=True,
                          check=True).stdout
    division = 0
    starts = {}
    notes = []
    tempos = []
    programs = {}
    for line in text.splitlines():
        fields = [f.strip() for f in line.split(",")]
        if len(fields) < 3:
            continue
        tick, kind = int(fields[1]), fields[2]
        if kind == "Header":
            division = int(fields[5])
        elif kind in ("Note_on_c", "Note_off_c"):
            channel, pitch, velocity = int(fields[3]), int(fields[4]), int(fields[5])
            key = (channel, pitch)
            if kind == "Note_on_c" and velocity > 0:
                starts[key] = tick
            elif key in starts:
                onset = starts.pop(key)
                notes.append((channel, pitch, onset, tick - onset))
        elif kind == "Tempo":
            tempos.append((tick, int(fields[3])))
        elif kind == "Program_c":
            programs[int(fields[3])] = int(fields[4])
    tempos.sort()
    kept = []
    for tick, micros in tempos:
        if kept and kept[-1][1] == micros:
            continue
        if kept and kept[-1][0] == tick:
            kept.pop()
        kept.append((tick, micros))
    return division, sorted(notes), kept, programs


def compare(ours_path, theirs_path, full_length, slack):
    """What differs between nvs2mid's MIDI file and MuseScore's: a list of texts."""
    division, ours, our_tempos, our_programs = midi_events(ours_path)
    their_division, theirs, their_tempos, their_programs = midi_events(theirs_path)
    ratio = division / their_division
    scaled = sorted((c, p, on * ratio, length * ratio) for c, p, on, length in theirs)
    problems = []
    if len(ours) != len(scaled):
        problems.append(f"{len(ours)} notes, MuseScore plays {len(scaled)}")
    for a, b in zip(ours, scaled):
        if a[0] != b[0] or a[1] != b[1] or abs(a[2] - b[2]) > 1 + slack:
            problems.append(f"note {a} played as {b}")
            break
        if full_length and abs(a[3] - b[3]) > 1 + slack:
            problems.append(f"note {a} lasts {b[3]:.1f}")
            break
    scaled_tempos = [(round(t * ratio), m) for t, m in their_tempos]
    if len(our_tempos) != len(scaled_tempos) or any(
            abs(a[0] - b[0]) > 1 or abs(a[1] - b[1]) > 1
            for a, b in zip(our_tempos, scaled_tempos)):
        problems.append(f"tempos {our_tempos}, MuseScore's {scaled_tempos}")
    for channel in {c for c, _, _, _ in ours}:
        if channel == 9:
            continue
        if our_programs.get(channel, 0) != their_programs.get(channel, 0):
            problems.append(f"channel {channel + 1}: program {our_programs.get(channel, 0)}, "
                            f"MuseScore's {their_programs.get(channel)}")
    return problems


def log_errors(log):
    return [line for line in log.splitlines() if "error" in line.lower()]


def run_case(nvs2mid, folder, source, dev, full_length, slack, repeats=None):
    env = dict(os.environ)
    env.pop("DEV", None)
    env.pop("DBG", None)
    if dev:
        env["DEV"] = dev
    made = subprocess.run([nvs2mid, "-q", "--force", source, "-o", "ours.mid", "-o", "score.musicxml"],
                          cwd=folder, env=env, capture_output=True, text=True)
    if made.returncode != 0:
        return [f"nvs2mid failed: {made.stderr}"]
    if repeats is not None:
        with open(os.path.join(folder, "score.musicxml")) as f:
            found = f.read().split("</part>")[0].count('<repeat direction="backward"')
        if found != repeats:
            return [f"the score holds {found} backward repeats, not {repeats}"]
    played = subprocess.run(["xvfb-run", "-a", "mscore3", "-o", "theirs.mid", "score.musicxml"],
                            cwd=folder, capture_output=True, text=True,
                            timeout=MUSESCORE_TIMEOUT)
    problems = log_errors(played.stdout + played.stderr)
    if played.returncode != 0 or not os.path.exists(os.path.join(folder, "theirs.mid")):
        return problems + [f"MuseScore failed ({played.returncode})"]
    return problems + compare(os.path.join(folder, "ours.mid"),
                              os.path.join(folder, "theirs.mid"), full_length, slack)


def cases(work, examples):
    """(name, folder, source file, DEV, full length, slack[, backward repeats]) of every
    case."""
    found = []
    for name, dev, text, full_length, slack in GENERATED:
        folder = os.path.join(work, name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "piece.NVS"), "w") as f:
            f.write(text)
        found.append((name, folder, "piece.NVS", dev, full_length, slack))
    for name, files, piece, repeats in FORM_PIECES:
        folder = os.path.join(work, name)
        os.makedirs(folder, exist_ok=True)
        for file, text in [*files.items(), ("piece.piece", "piece Form\n" + piece)]:
            with open(os.path.join(folder, file), "w") as f:
                f.write(text)
        found.append((name, folder, "piece.piece", None, True, 0, repeats))
    for entry in sorted(os.listdir(examples)):
        if entry.endswith(".NVS"):
            folder = os.path.join(work, entry[:-4])
            os.makedirs(folder, exist_ok=True)
            shutil.copy(os.path.join(examples, entry), os.path.join(folder, "piece.NVS"))
            found.append((entry, folder, "piece.NVS", None, False, 0))
        elif entry.endswith(".piece"):
            folder = os.path.join(work, entry[:-6])
            shutil.copytree(os.path.join(examples, entry[:-6]),
                            os.path.join(folder, entry[:-6]), dirs_exist_ok=True)
            shutil.copy(os.path.join(examples, entry), os.path.join(folder, entry))
            found.append((entry, folder, entry, None, False, 0))
    return found


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    nvs2mid, work, examples = (os.path.abspath(a) for a in sys.argv[1:])
    if not shutil.which("mscore3") or not shutil.which("xvfb-run"):
        print("skipped: no mscore3 or xvfb-run")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    all_cases = cases(work, examples)
    passed = failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = {case[0]: pool.submit(run_case, nvs2mid, *case[1:]) for case in all_cases}
        for name, run in runs.items():
            try:
                problems = run.result()
            except subprocess.TimeoutExpired:
                problems = [f"MuseScore took more than {MUSESCORE_TIMEOUT} s"]
            if problems:
                failed += 1
                print(f"FAIL {name}:")
                for problem in problems[:10]:
                    print(f"  {problem}")
            else:
                passed += 1
                print(f"ok   {name}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
