// What hovering a note tells about it, in one line: its name as the key
// spells it, its MIDI number, the bar and beat it starts on, when it starts,
// its length, velocity and gate.
import { NOTE } from './nuvor_api.js';

// The listing's own spellings (output/note_names.hpp): a key of sharps
// names black keys by sharps, a key of flats by flats.
const SHARPS = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
const FLATS = ['C', 'Db', 'D', 'Eb', 'E', 'F', 'Gb', 'G', 'Ab', 'A', 'Bb', 'B'];

export function noteName(pitch, sharp) {
  const names = sharp ? SHARPS : FLATS;
  return names[((pitch % 12) + 12) % 12] + String(Math.floor(pitch / 12) - 1);
}

export function clockText(ms) {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}.${String(Math.floor(ms) % 1000).padStart(3, '0')}`;
}

// The length in words when it is a plain note value of `wholeTicks`.
function lengthWords(step, wholeTicks) {
  const values = [[1, 'whole'], [2, 'half'], [4, 'quarter'], [8, 'eighth'], [16, 'sixteenth'], [32, '32nd']];
  for (const [d, name] of values) {
    if (step * d === wholeTicks) return ` (${name})`;
    if (step * d * 2 === wholeTicks * 3) return ` (dotted ${name})`;
  }
  return '';
}

// A chord's notes but the last take no time of their own (a step of 0):
// their length is the chord's, the step of its last note.
function lengthOf(piece, n) {
  const at = (k, field) => piece.notes[k * NOTE.size + field];
  const count = piece.notes.length / NOTE.size;
  let k = n;
  while (at(k, NOTE.step) === 0 && k + 1 < count && at(k + 1, NOTE.tick) === at(n, NOTE.tick)) ++k;
  return at(k, NOTE.step);
}

export function noteDetails(piece, n, wholeTicks) {
  const f = (field) => piece.notes[n * NOTE.size + field];
  const length = lengthOf(piece, n);
  const beat = 1 + f(NOTE.beatTick) / f(NOTE.beatTicks);
  const beatText = Number.isInteger(beat) ? String(beat) : beat.toFixed(2).replace(/0$/, '');
  return `${noteName(f(NOTE.pitch), f(NOTE.sharp))} · MIDI ${f(NOTE.pitch)} · bar ${f(NOTE.bar)}, beat ${beatText}` +
    ` · at ${clockText(piece.times[2 * n])} · length ${length} ticks${lengthWords(length, wholeTicks)}` +
    ` · velocity ${f(NOTE.velocity)} · gate ${f(NOTE.gate)} ticks`;
}
