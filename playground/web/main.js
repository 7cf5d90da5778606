// The playground: an editor whose text is compiled by the WebAssembly
// module on every change (in a worker, so typing never waits), coloured by
// the scanner's own token classes, its reports underlined in nvs2mid's
// words and listed beside it; the piano roll and the sound follow the
// music, and the downloads are the programs' own outputs.
import { ChangeSet, EditorState, StateEffect, StateField, RangeSetBuilder } from '@codemirror/state';
import {
  EditorView, Decoration, ViewPlugin, keymap, lineNumbers, drawSelection, hoverTooltip,
  highlightActiveLine,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
/* global createNuvor, NUVOR_WASM */
import { NuvorSession, NOTE, REPORT, TOKEN_CLASSES } from './nuvor_api.js';
import { follow, decodeBase64 } from './follow.js';
import { Roll } from './roll.js';
import { Tones } from './sound.js';
import { noteDetails } from './note_details.js';

const $ = (id) => document.getElementById(id);
const examples = JSON.parse($('nuvor-examples').textContent);
const initial = $('nuvor-initial-source');
let sourceName = initial.dataset.name || 'song.NVS';
const baseName = () => sourceName.replace(/\.[^.]*$/, '');

// The compiler twice: here, for texts it compiles in a few milliseconds,
// which are then drawn in the same frame as the key that changed them; and
// in a worker, made from the module's script and the worker's that the page
// carries, for longer texts, so that typing never waits for a compile.
let local = null;
createNuvor({ wasmBinary: decodeBase64(NUVOR_WASM) }).then((m) => { local = new NuvorSession(m); });
const HERE_MS = 4;  // the longest compile that runs here
let lastWorkMs = Infinity;
const workerText = [$('nuvor-module').textContent, '\n', $('nuvor-worker').textContent];
const worker = new Worker(URL.createObjectURL(new Blob(workerText, { type: 'text/javascript' })));
let nextId = 1;
const waiting = new Map();
let piece = null;       // the last compile's notes, bars and reports
let compiledDoc = null; // the text it compiled
let sentDoc = null;     // the text of the compile under way
let sinceSent = ChangeSet.empty(0);  // the changes since that text was sent
let inFlight = null;    // { id, keyTime }
let pendingKeyTime = null;
const latencies = [];
const timings = [];  // where each redraw's time went
let readyResolve;
const ready = new Promise((resolve) => { readyResolve = resolve; });

const ticks = () => {
  const value = Number($('dev').value);
  return Number.isInteger(value) && value > 0 && value < 32768 ? value : 192;
};

// --- The editor -------------------------------------------------------

const tokensEffect = StateEffect.define();
const colourMarks = TOKEN_CLASSES.map((name) => Decoration.mark({ class: 'tk-' + name }));

// Colours only what is in view. The tokens describe the text as it was
// compiled: the changes made since map them onto the text as it is, so
// that between compiles the colours stay on their characters and the
// editor redraws only the lines whose colours changed.
const colours = ViewPlugin.fromClass(class {
  constructor() { this.tokens = null; this.since = null; this.decorations = Decoration.none; }
  update(update) {
    let fresh = false;
    for (const tr of update.transactions) {
      for (const e of tr.effects) {
        if (e.is(tokensEffect)) { this.tokens = e.value.tokens; this.since = e.value.since; fresh = true; }
      }
    }
    if (update.docChanged && !fresh) this.since = this.since ? this.since.compose(update.changes) : update.changes;
    if (fresh || (update.viewportChanged && !update.docChanged)) this.decorations = this.build(update.view);
    else if (update.docChanged) this.decorations = this.decorations.map(update.changes);
  }
  build(view) {
    const { tokens, since } = this;
    if (!tokens) return Decoration.none;
    const builder = new RangeSetBuilder();
    const size = view.state.doc.length;
    const map = (pos, side) => (since ? since.mapPos(pos, side) : pos);
    // Where the view's ranges were in the text compiled.
    const back = since ? since.invert(compiledDoc) : null;
    for (const range of view.visibleRanges) {
      const from = back ? back.mapPos(range.from, -1) : range.from;
      const to = back ? back.mapPos(range.to, 1) : range.to;
      // The first token that ends after `from`.
      let lo = 0;
      let hi = tokens.length / 3;
      while (lo < hi) { const mid = (lo + hi) >> 1; if (tokens[3 * mid + 1] <= from) lo = mid + 1; else hi = mid; }
      let last = range.from;
      for (let t = lo; t < tokens.length / 3 && tokens[3 * t] < to; ++t) {
        const a = Math.max(map(tokens[3 * t], 1), last);
        const b = Math.min(map(tokens[3 * t + 1], -1), range.to, size);
        if (a < b) { builder.add(a, b, colourMarks[tokens[3 * t + 2]]); last = b; }
      }
    }
    return builder.finish();
  }
}, { decorations: (plugin) => plugin.decorations });

// The elements that sound now, marked while the piece plays.
const soundingEffect = StateEffect.define();
const soundingMark = Decoration.mark({ class: 'sounding' });
const sounding = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    marks = marks.map(tr.changes);
    for (const e of tr.effects) if (e.is(soundingEffect)) marks = e.value;
    return marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});

// Where line `line`, column `column` (characters, from 1) of `doc` is.
function posOf(doc, line, column) {
  if (line < 1 || line > doc.lines) return doc.length;
  const l = doc.line(line);
  let pos = l.from;
  for (let c = 1; c < column && pos < l.to; ++c) pos += l.text.codePointAt(pos - l.from) > 0xffff ? 2 : 1;
  return pos;
}
// A note's element in the text: its letter and what follows it up to the
// next element (sharps, flats, length and dots).
function elementRange(doc, line, column) {
  const from = posOf(doc, line, column);
  let to = Math.min(from + 1, doc.length);
  while (to < doc.length && /[0-9.#+\-]/.test(doc.sliceString(to, to + 1))) ++to;
  return { from, to };
}
// The notes whose element holds `pos`.
function notesAt(doc, pos) {
  if (!piece) return [];
  const line = doc.lineAt(pos);
  const found = [];
  const { notes } = piece;
  for (let n = 0; n < notes.length / NOTE.size; ++n) {
    const i = n * NOTE.size;
    if (notes[i + NOTE.line] !== line.number) continue;
    const r = elementRange(doc, line.number, notes[i + NOTE.column]);
    if (r.from <= pos && pos < r.to) found.push(n);
  }
  return found;
}

const hover = hoverTooltip((view, pos) => {
  const found = notesAt(view.state.doc, pos);
  if (found.length === 0) return null;
  const r = elementRange(view.state.doc, piece.notes[found[0] * NOTE.size + NOTE.line],
    piece.notes[found[0] * NOTE.size + NOTE.column]);
  return {
    pos: r.from, end: r.to, above: true,
    create: () => {
      const dom = document.createElement('div');
      dom.className = 'note-tip';
      for (const n of found.slice(0, 6)) {
        const row = document.createElement('div');
        row.textContent = noteDetails(piece, n, ticks());
        dom.append(row);
      }
      return { dom };
    },
  };
}, { hoverTime: 150 });

const view = new EditorView({
  parent: $('editor'),
  state: EditorState.create({
    doc: initial.value || examples[0].text,
    extensions: [
      lineNumbers(), lintGutter(), history(), drawSelection(), highlightActiveLine(),
      keymap.of([...defaultKeymap, ...historyKeymap]), colours, sounding, hover,
      EditorView.updateListener.of((u) => {
        if (!u.docChanged) return;
        sinceSent = sinceSent.compose(u.changes);
        textChanged();
      }),
    ],
  }),
});

// --- Compiling as one types -------------------------------------------

// When the key that changed the text was pressed: the latency measured runs
// from the key's event, not from when the editor took it.
let keyEventTime = -Infinity;
for (const kind of ['keydown', 'beforeinput']) {
  window.addEventListener(kind, (event) => {
    if (event.timeStamp > keyEventTime + 1) keyEventTime = event.timeStamp;
  }, { capture: true });
}

function textChanged() {
  const now = performance.now();
  if (pendingKeyTime === null) pendingKeyTime = now - keyEventTime < 500 ? keyEventTime : now;
  // Once the editor's update is over: a compile here updates the editor.
  if (!inFlight && !compileScheduled) {
    compileScheduled = true;
    queueMicrotask(sendCompile);
  }
}
let compileScheduled = false;

function sendCompile() {
  compileScheduled = false;
  const keyTime = pendingKeyTime;
  pendingKeyTime = null;
  sentDoc = view.state.doc;
  sinceSent = ChangeSet.empty(sentDoc.length);
  const request = { type: 'follow', text: sentDoc.toString(), ticks: ticks(), sourceName };
  if (local && lastWorkMs <= HERE_MS) {
    inFlight = { keyTime, sentAt: performance.now() };
    showResult(follow(local, request));
    return;
  }
  const id = nextId++;
  inFlight = { id, keyTime, sentAt: performance.now() };
  worker.postMessage({ ...request, id });
}

function showResult(result) {
  const receivedAt = performance.now();
  const keyTime = inFlight && inFlight.keyTime;
  const sentAt = inFlight ? inFlight.sentAt : receivedAt;
  inFlight = null;
  piece = result;
  lastWorkMs = result.workMs;
  compiledDoc = sentDoc;
  const since = sinceSent;
  roll.setPiece(piece);
  // One update of the editor: the colours and the underlines together.
  const lint = setDiagnostics(view.state, showReports(result, since));
  view.dispatch({
    effects: [tokensEffect.of({ tokens: result.tokens, since: since.empty ? null : since }), lint.effects].flat(),
  });
  $('status').textContent = `${result.notes.length / NOTE.size} notes, ` +
    `${result.reports.length / REPORT.size} messages; compiled in ${result.compileMs.toFixed(1)} ms`;
  if (playing) restartSound();
  const drawnAt = performance.now();
  timings.push({ key: keyTime === null ? 0 : sentAt - keyTime, worker: receivedAt - sentAt,
    inWorker: result.workMs, compile: result.compileMs, draw: drawnAt - receivedAt });
  // Drawn once the frame with the new roll and messages begins.
  if (keyTime !== null) requestAnimationFrame(() => latencies.push(performance.now() - keyTime));
  if (pendingKeyTime !== null) sendCompile();
  readyResolve();
}

// The reports as the list beside the text; gives them as the editor's
// underlines. Their places are in the text compiled, mapped by `since`
// onto the text as it is.
function showReports(result, since) {
  const doc = compiledDoc;
  const { reports, reportText } = result;
  const diagnostics = [];
  const list = $('messages');
  const items = [];
  for (let i = 0; i < reports.length; i += REPORT.size) {
    const text = reportText.slice(reports[i + REPORT.from], reports[i + REPORT.to]).replace(/\n$/, '');
    const line = reports[i + REPORT.line];
    const column = reports[i + REPORT.column];
    const at = Math.min(posOf(doc, line, Math.max(1, column)), doc.length);
    const end = Math.min(column > 0 ? at + 1 : doc.lineAt(at).to, doc.length);
    const from = since.mapPos(at, 1);
    const to = since.mapPos(end, -1);
    const words = text.replace(/^[^\n]*?:\d+(:\d+)?: (error|warning): /, '');
    const severity = reports[i + REPORT.isError] ? 'error' : 'warning';
    diagnostics.push({ from, to: Math.max(to, from), severity, message: words });
    const item = document.createElement('li');
    item.className = severity;
    item.dataset.line = String(line);
    item.dataset.column = String(column);
    const where = document.createElement('span');
    where.className = 'where';
    where.textContent = column > 0 ? `${line}:${column}` : `${line}`;
    item.append(where, ' ' + words);
    item.addEventListener('click', () => {
      view.dispatch({ selection: { anchor: from }, scrollIntoView: true });
      view.focus();
    });
    items.push(item);
  }
  list.replaceChildren(...items);
  $('messages-empty').hidden = items.length > 0;
  return diagnostics;
}

worker.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'follow') showResult(message);
  else if (message.type === 'failed') $('status').textContent = 'the compiler could not start: ' + message.message;
  else if (waiting.has(message.id)) { waiting.get(message.id)(message); waiting.delete(message.id); }
};

// --- The roll and the player ------------------------------------------

const roll = new Roll($('roll'));
const tones = new Tones();
let playing = false;
let offset = 0;
let startedAt = 0;
let nextToSound = 0;
let firstSoundAt = null;
let marked = '';

const position = () => (playing ? offset + performance.now() - startedAt : offset);

function restartSound() {
  tones.stop();
  const now = position();
  tones.start(now);
  startedAt = performance.now();
  offset = now;
  nextToSound = roll.firstFrom(now);
}

function play(from = position()) {
  if (!piece) return;
  offset = from >= piece.lengthMs ? 0 : Math.max(0, from);
  playing = true;
  tones.stop();
  tones.start(offset);
  startedAt = performance.now();
  nextToSound = roll.firstFrom(offset);
  $('play').disabled = true;
  $('stop').disabled = false;
  requestAnimationFrame(frame);
}

function stop() {
  offset = position();
  playing = false;
  tones.stop();
  $('play').disabled = false;
  $('stop').disabled = true;
  showPosition(offset);
}

function playFromCursor() {
  if (!piece) return;
  const doc = view.state.doc;
  const cursor = view.state.selection.main.head;
  const line = doc.lineAt(cursor);
  const column = cursor - line.from + 1;
  const { notes, times } = piece;
  let best = -1;
  for (let n = 0; n < notes.length / NOTE.size; ++n) {
    const l = notes[n * NOTE.size + NOTE.line];
    const c = notes[n * NOTE.size + NOTE.column];
    if (l > line.number || (l === line.number && c >= column)) { best = n; break; }
  }
  play(best >= 0 ? times[2 * best] : 0);
}

function scheduleSound(now) {
  const { notes, times } = piece;
  const count = times.length / 2;
  while (nextToSound < count && times[2 * nextToSound] < now + 250) {
    const n = nextToSound++;
    const t0 = tones.sound(notes[n * NOTE.size + NOTE.pitch], notes[n * NOTE.size + NOTE.velocity],
      times[2 * n], times[2 * n + 1]);
    if (firstSoundAt === null) firstSoundAt = performance.now() + (t0 - tones.audio.currentTime) * 1000;
  }
}

function showPosition(ms) {
  roll.positionMs = ms;
  const now = new Set();
  if (piece) {
    const { times } = piece;
    for (let n = roll.firstFrom(ms + 0.001) - 1; n >= 0 && times[2 * n] >= ms - roll.longest; --n) {
      if (times[2 * n + 1] > ms) now.add(n);
    }
  }
  roll.playing = now;
  roll.draw();
  const key = [...now].join(',');
  if (key !== marked && piece && compiledDoc === view.state.doc) {
    marked = key;
    const doc = view.state.doc;
    const ranges = [...now].map((n) => elementRange(doc, piece.notes[n * NOTE.size + NOTE.line],
      piece.notes[n * NOTE.size + NOTE.column])).filter((r) => r.from < doc.length)
      .sort((a, b) => a.from - b.from);
    const builder = new RangeSetBuilder();
    let last = -1;
    for (const r of ranges) { if (r.from >= last) { builder.add(r.from, r.to, soundingMark); last = r.to; } }
    const effects = [soundingEffect.of(builder.finish())];
    if (ranges.length > 0 && playing) effects.push(EditorView.scrollIntoView(ranges[0].from, { y: 'nearest' }));
    view.dispatch({ effects });
  }
  const s = Math.floor(ms / 1000);
  $('clock').textContent = `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}.${Math.floor(ms / 100) % 10}`;
}

function frame() {
  if (!playing) return;
  const ms = position();
  scheduleSound(ms);
  roll.follow(ms);
  showPosition(ms);
  if (ms >= piece.lengthMs) { stop(); offset = 0; return; }
  requestAnimationFrame(frame);
}

$('play').addEventListener('click', () => play());
$('stop').addEventListener('click', stop);
$('play-cursor').addEventListener('click', playFromCursor);
roll.canvas.addEventListener('click', (event) => {
  const n = roll.noteAt(event.offsetX, event.offsetY);
  if (n >= 0) play(piece.times[2 * n]);
});
roll.canvas.addEventListener('mousemove', (event) => {
  const n = roll.noteAt(event.offsetX, event.offsetY);
  roll.canvas.title = n >= 0 ? noteDetails(piece, n, ticks()) : '';
  if (n !== roll.hovered) { roll.hovered = n; roll.draw(); }
});

// --- Examples, settings and downloads ---------------------------------

const exampleList = $('example');
for (const [i, example] of examples.entries()) {
  const option = document.createElement('option');
  option.value = String(i);
  option.textContent = example.name;
  exampleList.append(option);
}
exampleList.addEventListener('change', () => {
  const example = examples[Number(exampleList.value)];
  if (!example) return;
  sourceName = example.name;
  if (playing) stop();
  offset = 0;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: example.text } });
  exampleList.value = '';
});
$('dev').addEventListener('change', () => textChanged());

// The bytes the programs would write from the text, by the module.
function fileBytes(kind, extension) {
  const id = nextId++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    worker.postMessage({
      type: 'file', id, kind, text: view.state.doc.toString(), ticks: ticks(), sourceName,
      outputName: baseName() + extension, trace: false, echo: false,
    });
  });
}

function save(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

const downloads = {
  source: ['.NVS', 'text/plain'], listing: ['.NVD', 'text/plain'], midi: ['.mid', 'audio/midi'],
  musicxml: ['.musicxml', 'application/vnd.recordare.musicxml+xml'], json: ['.json', 'application/json'],
};
for (const [kind, [extension, type]] of Object.entries(downloads)) {
  $('save-' + kind).addEventListener('click', async () => {
    const name = baseName() + extension;
    if (kind === 'source') { save(new TextEncoder().encode(view.state.doc.toString()), name, type); return; }
    const answer = await fileBytes(kind, extension);
    save(answer.bytes, name, type);
  });
}

// The first compile, which waits in the worker until its module is ready.
textChanged();

// For the tests and the measurements.
window.nuvorPlayground = {
  ready, view, latencies, timings, fileBytes, play, stop, playFromCursor,
  playing: () => playing, position, firstSoundAt: () => firstSoundAt,
  noteCount: () => (piece ? piece.notes.length / NOTE.size : 0),
  roll,
};
