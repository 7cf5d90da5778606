#!/usr/bin/env python3
"""Reads a MusicXML score-partwise file back, with a real XML parser, and
prints what it holds as tab-separated lines, for the tests to compare:

  part ID                                            before each part's lines
  divisions D
  measure NUMBER IMPLICIT(yes/no) DURATION           one per measure
  note ONSET MIDI DURATION TYPE DOTS ACCIDENTAL RATIO TIES TUPLET DYNAMICS RELEASE BEAM
  rest ONSET - DURATION TYPE DOTS - RATIO - TUPLET - - -
  sound ONSET MIDI DURATION SOUNDING VELOCITY        one per sounding note, after
                                                     its part's measures

An unpitched note (a drum) has the MIDI number of its instrument's
midi-unpitched.

Times are in divisions from the start of the part. A `sound` joins the notes of a tie:
its duration is the sum of theirs, it sounds for that plus the `release` of
its last note, and its velocity is `dynamics` percent of 90. Usage:
read_musicxml.py FILE
"""
import sys
import xml.etree.ElementTree as ET

STEPS = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def text(element, path, default='-'):
    found = element.find(path)
    return found.text if found is not None and found.text is not None else default


def main(path):
    root = ET.parse(path).getroot()
    out = []
    # An unpitched note sounds as its instrument's midi-unpitched (1 to 128).
    unpitched = {}
    for instrument in root.findall('part-list/score-part/midi-instrument'):
        if instrument.find('midi-unpitched') is not None:
            unpitched[instrument.get('id')] = int(instrument.find('midi-unpitched').text) - 1
    for part in root.findall('part'):
        out.append('part\t' + part.get('id'))
        sounds = []
        open_ties = {}  # midi -> index into sounds
        time = 0
        for measure in part.findall('measure'):
            start = time
            last_onset = time
            for element in measure:
                if element.tag == 'attributes' and element.find('divisions') is not None:
                    out.append('divisions\t' + element.find('divisions').text)
                if element.tag == 'backup':
                    time -= int(text(element, 'duration'))
                if element.tag == 'forward':
                    time += int(text(element, 'duration'))
                if element.tag != 'note':
                    continue
                duration = int(text(element, 'duration'))
                chord = element.find('chord') is not None
                onset = last_onset if chord else time
                modification = element.find('time-modification')
                ratio = '1:1'
                if modification is not None:
                    ratio = text(modification, 'actual-notes') + ':' + text(modification, 'normal-notes')
                tuplets = ','.join(t.get('type') for t in element.findall('notations/tuplet')) or '-'
                common = [str(onset)]
                fields = [text(element, 'type'), str(len(element.findall('dot')))]
                if element.find('rest') is not None:
                    out.append('\t'.join(['rest'] + common + ['-', str(duration)] + fields +
                                         ['-', ratio, '-', tuplets, '-', '-', '-']))
                else:
                    pitch = element.find('pitch')
                    if pitch is None:
                        midi = unpitched[element.find('instrument').get('id')]
                    else:
                        midi = (int(text(pitch, 'octave')) + 1) * 12 + STEPS[text(pitch, 'step')] + \
                            int(text(pitch, 'alter', '0'))
                    ties = ','.join(t.get('type') for t in element.findall('tie')) or '-'
                    dynamics = element.get('dynamics', '-')
                    release = int(element.get('release', '0'))
                    out.append('\t'.join(['note'] + common + [str(midi), str(duration)] + fields +
                                         [text(element, 'accidental'), ratio, ties, tuplets,
                                          dynamics, str(release),
                                          text(element, "beam[@number='1']")]))
                    tie_types = ties.split(',')
                    if 'stop' in tie_types and midi in open_ties:
                        index = open_ties.pop(midi)
                        sounds[index][2] += duration
                    else:
                        velocity = round(float(dynamics) * 90 / 100) if dynamics != '-' else 90
                        index = len(sounds)
                        sounds.append([onset, midi, duration, 0, velocity])
                    sounds[index][3] = sounds[index][2] + release
                    if 'start' in tie_types:
                        open_ties[midi] = index
                if not chord:
                    last_onset = onset
                    time += duration
            out.append('\t'.join(['measure', measure.get('number'), measure.get('implicit', 'no'),
                                  str(time - start)]))
        for sound in sounds:
            out.append('\t'.join(['sound'] + [str(v) for v in sound]))
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
