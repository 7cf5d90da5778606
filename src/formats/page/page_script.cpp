#include "formats/page/page_script.hpp"

namespace nuvor {

const std::string_view kPageStyle =
    R"(body{margin:0;font-family:sans-serif;color:#222;background:#fff}
header{position:sticky;top:0;z-index:1;display:flex;gap:.6em;align-items:center;flex-wrap:wrap;padding:.5em 1em;background:#f2f2f2;border-bottom:1px solid #ccc}
h1{font-size:1.1em;margin:0 1em 0 0}
#position{flex:1 1 14em}
#clock{font-variant-numeric:tabular-nums;min-width:5em}
.hint{color:#666;font-size:.85em}
main{display:flex;gap:1em;padding:1em;align-items:flex-start}
#source{order:1;flex:0 0 auto;max-width:45%;max-height:calc(100vh - 6em);overflow:auto;font-family:monospace;font-size:13px;line-height:1.35;border:1px solid #ddd;padding:.3em 0}
#roll{order:2;flex:1 1 auto;max-height:calc(100vh - 6em);overflow:auto;border:1px solid #ddd}
.l{display:flex;white-space:pre;tab-size:4}
.n{flex:0 0 3.5em;text-align:right;padding-right:.8em;color:#999;user-select:none}
.t{min-height:1.35em;padding-right:1em}
.el{cursor:pointer;border-radius:2px}
.el:hover{background:#dde8f7}
.el.now{background:#ffd54a;outline:1px solid #c99a00}
rect.note,rect.note-cont{cursor:pointer}
rect.playing{fill:#e08a00}
#playhead{stroke:#d22;stroke-width:1.5;pointer-events:none}
.part-tabs{display:flex;gap:.3em;flex-wrap:wrap;padding:0 .3em .3em;border-bottom:1px solid #ddd;font-family:sans-serif}
.part-tab[aria-pressed="true"]{font-weight:bold;outline:2px solid #1f5aa6}
.reports{margin:.3em;padding:.3em .3em .3em 2em;font-size:12px;white-space:pre-wrap;border:1px solid #e0b4b4;background:#fff6f6}
.report{cursor:pointer}
.report.error{color:#b00}
.report.warning{color:#8a5a00}
.reported-error{background:#fde2e2}
.reported-warning{background:#fdf1d6}
.said .t{color:#b00;font-weight:bold}
.said.warning .t{color:#8a5a00}
.said.note .t{color:#555}
)";

const std::string_view kPageScript = R"JS('use strict';
(() => {
  const svg = document.querySelector('#roll svg');
  const slider = document.getElementById('position');
  const clockText = document.getElementById('clock');
  const playButton = document.getElementById('play');
  const pauseButton = document.getElementById('pause');
  if (!svg) return;
  const NS = 'http://www.w3.org/2000/svg';
  const wholeTicks = Number(svg.dataset.wholeTicks) || 192;
  const lineTicks = Number(svg.dataset.lineTicks) || wholeTicks * 16;
  const frames = [...svg.querySelectorAll('rect.roll')].map((r) => ({
    x: Number(r.getAttribute('x')), y: Number(r.getAttribute('y')),
    width: Number(r.getAttribute('width')), height: Number(r.getAttribute('height')),
  }));

  // The clock: a tempo of 120 until the first tempo mark.
  const tempos = [{ tick: 0, ms: 0, tempo: 120 }];
  for (const g of svg.querySelectorAll('g.tempo')) {
    tempos.push({ tick: Number(g.dataset.tick), ms: Number(g.dataset.ms), tempo: Number(g.dataset.tempo) });
  }
  const msPerTick = (t) => 240000 / (wholeTicks * t.tempo);
  const msOfTick = (tick) => {
    let t = tempos[0];
    for (const each of tempos) if (each.tick <= tick) t = each;
    return t.ms + (tick - t.tick) * msPerTick(t);
  };
  const tickOfMs = (ms) => {
    let t = tempos[0];
    for (const each of tempos) if (each.ms <= ms) t = each;
    return t.tick + (ms - t.ms) / msPerTick(t);
  };

  // A piece of several parts draws each part's notes with its class p1, p2,
  // ..., and shows each part's text in a .part-text of its own; a place is
  // then "PART/LINE:COLUMN", and for one source "LINE:COLUMN".
  const partOf = (shape) => {
    const m = /(?:^|\s)p(\d+)(?:\s|$)/.exec(shape.getAttribute('class') || '');
    return m ? Number(m[1]) : 0;
  };
  const placeKey = (part, line, column) => (part > 0 ? part + '/' : '') + line + ':' + column;
  const textOf = (part) => (part > 0
    ? document.querySelector('#source .part-text[data-part="' + part + '"]')
    : document.getElementById('source'));

  // The notes, each with the shapes that draw it and the places it came from.
  const notes = [];
  const byShape = new Map();
  const firstPieces = new Map();
  for (const rect of svg.querySelectorAll('rect.note, rect.note-cont')) {
    const key = rect.dataset.note + '@' + rect.dataset.tick;
    let note = rect.classList.contains('note-cont') ? firstPieces.get(key) : undefined;
    if (!note) {
      const d = rect.dataset;
      note = {
        pitch: Number(d.note), velocity: Number(d.velocity),
        start: msOfTick(Number(d.tick)), end: msOfTick(Number(d.end)),
        places: [], shapes: [],
      };
      const part = partOf(rect);
      if (d.line) note.places.push(placeKey(part, d.line, d.column));
      if (d.lengthLine) note.places.push(placeKey(part, d.lengthLine, d.lengthColumn));
      notes.push(note);
      firstPieces.set(key, note);
    }
    note.shapes.push(rect);
    byShape.set(rect, note);
  }
  notes.sort((a, b) => a.start - b.start);
  const duration = notes.reduce((most, n) => Math.max(most, n.end), 0);
  const longest = notes.reduce((most, n) => Math.max(most, n.end - n.start), 0);
  slider.max = String(Math.ceil(duration));

  // The elements of the text: the characters at each note's places, with
  // what follows a letter up to the next element (its sharps, flats, length
  // and dots).
  const elements = new Map();
  const columnsByLine = new Map();
  for (const n of notes) {
    for (const place of n.places) {
      const lineKey = place.slice(0, place.indexOf(':'));
      if (!columnsByLine.has(lineKey)) columnsByLine.set(lineKey, new Set());
      columnsByLine.get(lineKey).add(Number(place.slice(place.indexOf(':') + 1)));
    }
  }
  const tail = /[0-9.#+\-]/;
  for (const [lineKey, columnSet] of columnsByLine) {
    const slash = lineKey.indexOf('/');
    const part = slash < 0 ? 0 : Number(lineKey.slice(0, slash));
    const line = Number(lineKey.slice(slash + 1));
    const text = textOf(part);
    const box = text && text.querySelector('.l[data-line="' + line + '"] .t');
    if (!box) continue;
    const chars = Array.from(box.textContent);
    const columns = [...columnSet].sort((a, b) => a - b).filter((c) => c >= 1 && c <= chars.length);
    const parts = document.createDocumentFragment();
    let at = 0;
    columns.forEach((column, i) => {
      const from = column - 1;
      const limit = i + 1 < columns.length ? columns[i + 1] - 1 : chars.length;
      let to = from + 1;
      while (to < limit && tail.test(chars[to])) ++to;
      if (from > at) parts.append(chars.slice(at, from).join(''));
      const span = document.createElement('span');
      span.className = 'el';
      span.dataset.place = placeKey(part, line, column);
      span.textContent = chars.slice(from, to).join('');
      parts.append(span);
      elements.set(span.dataset.place, span);
      at = to;
    });
    if (at < chars.length) parts.append(chars.slice(at).join(''));
    box.replaceChildren(parts);
  }
  const firstAt = new Map();
  for (const n of notes) for (const p of n.places) if (!firstAt.has(p)) firstAt.set(p, n.start);

  const playhead = document.createElementNS(NS, 'line');
  playhead.id = 'playhead';
  svg.append(playhead);

  // Sound: one simple voice per note through Web Audio, scheduled a little
  // ahead of the clock; the page follows its own clock whether or not the
  // browser lets it sound.
  let audio = null;
  let master = null;
  let voices = [];
  let nextToSound = 0;
  let audioBase = 0;
  const startSound = (from) => {
    try {
      if (!audio) {
        audio = new AudioContext();
        master = audio.createGain();
        master.gain.value = 0.5;
        master.connect(audio.destination);
      }
      if (audio.state === 'suspended') audio.resume();
      audioBase = audio.currentTime + 0.05 - from / 1000;
    } catch (e) {
      audio = null;
    }
    nextToSound = firstStartingAfter(from);
  };
  const stopSound = () => {
    for (const v of voices) { try { v.stop(); } catch (e) { /* already stopped */ } }
    voices = [];
  };
  const sound = (n) => {
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = 'triangle';
    osc.frequency.value = 440 * Math.pow(2, (n.pitch - 69) / 12);
    const t0 = Math.max(audioBase + n.start / 1000, audio.currentTime);
    const t1 = Math.max(audioBase + n.end / 1000, t0 + 0.03);
    const level = 0.25 * n.velocity / 127;
    gain.gain.setValueAtTime(0, t0);
    gain.gain.linearRampToValueAtTime(level, t0 + 0.01);
    gain.gain.setValueAtTime(level, Math.max(t0 + 0.01, t1 - 0.03));
    gain.gain.linearRampToValueAtTime(0, t1);
    osc.connect(gain).connect(master);
    osc.start(t0);
    osc.stop(t1 + 0.01);
    osc.onended = () => { voices = voices.filter((v) => v !== osc); };
    voices.push(osc);
  };
  const scheduleSound = (now) => {
    if (!audio) return;
    while (nextToSound < notes.length && notes[nextToSound].start < now + 250) sound(notes[nextToSound++]);
  };
  function firstStartingAfter(ms) {
    let lo = 0, hi = notes.length;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (notes[mid].start < ms) lo = mid + 1; else hi = mid; }
    return lo;
  }

  // The player: a position in milliseconds, moving while it plays.
  let playing = false;
  let offset = 0;
  let startedAt = 0;
  let dragging = false;
  // The sound file beside the page, when there is one and the browser plays
  // it: then its time is the page's clock, else the page keeps its own.
  const file = document.getElementById('sound');
  let fileFailed = !file;
  if (file) file.addEventListener('error', () => { fileFailed = true; });
  const fileClock = () => !fileFailed && playing && !file.paused && file.readyState >= 2;
  const position = () => {
    if (!playing) return offset;
    if (fileClock()) return Math.min(duration, file.currentTime * 1000);
    return Math.min(duration, offset + performance.now() - startedAt);
  };
  const startFile = (from) => {
    try {
      file.currentTime = from / 1000;
      const started = file.play();
      if (started) started.catch(() => { fileFailed = true; startSound(position()); });
    } catch (e) {
      fileFailed = true;
    }
  };
  const play = (from = position()) => {
    offset = from >= duration ? 0 : Math.max(0, from);
    stopSound();
    startedAt = performance.now();
    playing = true;
    if (fileFailed) startSound(offset); else startFile(offset);
    playButton.disabled = true;
    pauseButton.disabled = false;
    requestAnimationFrame(frame);
  };
  const pause = () => {
    offset = position();
    playing = false;
    stopSound();
    if (file) file.pause();
    playButton.disabled = false;
    pauseButton.disabled = true;
    show(offset);
  };
  const seek = (ms) => { if (playing) play(ms); else { offset = ms; show(ms); } };

  // The view follows the music, except for a while after the listener
  // scrolled it by hand.
  let scrolledByHand = -Infinity;
  const following = () => performance.now() - scrolledByHand > 3000;
  for (const pane of [document.getElementById('source'), document.getElementById('roll')]) {
    for (const kind of ['wheel', 'touchmove', 'pointerdown']) {
      pane.addEventListener(kind, () => { scrolledByHand = performance.now(); }, { passive: true });
    }
  }
  let marked = [];
  let shownLine = -1;
  const clockOf = (ms) => {
    const tenths = Math.floor(ms / 100);
    const s = Math.floor(tenths / 10);
    return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0') + '.' + (tenths % 10);
  };
  function show(ms) {
    // The playhead.
    if (frames.length > 0) {
      const tick = tickOfMs(ms);
      const line = Math.min(frames.length - 1, Math.max(0, Math.floor(tick / lineTicks)));
      const f = frames[line];
      const x = f.x + Math.min(1, Math.max(0, (tick - line * lineTicks) / lineTicks)) * f.width;
      playhead.setAttribute('x1', x.toFixed(2));
      playhead.setAttribute('x2', x.toFixed(2));
      playhead.setAttribute('y1', String(f.y));
      playhead.setAttribute('y2', String(f.y + f.height));
      if (line !== shownLine && following()) {
        shownLine = line;
        playhead.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      }
    }
    // What sounds now, in the roll and in the text.
    const now = [];
    for (let i = firstStartingAfter(ms + 0.001) - 1; i >= 0 && notes[i].start >= ms - longest; --i) {
      if (notes[i].end > ms) now.push(notes[i]);
    }
    const next = new Set();
    for (const n of now) {
      for (const s of n.shapes) next.add(s);
      for (const p of n.places) if (elements.has(p)) next.add(elements.get(p));
    }
    for (const e of marked) if (!next.has(e)) e.classList.remove('playing', 'now');
    for (const e of next) e.classList.add(e.tagName === 'span' || e.tagName === 'SPAN' ? 'now' : 'playing');
    const first = [...next].find((e) => e.tagName === 'SPAN' && !e.closest('[hidden]'));
    if (first && !marked.includes(first) && following()) {
      first.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
    marked = [...next];
    if (!dragging) slider.value = String(Math.round(ms));
    clockText.textContent = clockOf(ms);
  }
  function frame() {
    if (!playing) return;
    const ms = position();
    scheduleSound(ms);
    show(ms);
    if (ms >= duration) { pause(); offset = duration; return; }
    requestAnimationFrame(frame);
  }

  playButton.addEventListener('click', () => play());
  pauseButton.addEventListener('click', pause);
  slider.addEventListener('pointerdown', () => { dragging = true; });
  slider.addEventListener('pointerup', () => { dragging = false; });
  slider.addEventListener('input', () => seek(Number(slider.value)));
  svg.addEventListener('click', (event) => {
    const note = byShape.get(event.target.closest('rect'));
    if (note) play(note.start);
  });
  document.getElementById('source').addEventListener('click', (event) => {
    const span = event.target.closest('.el');
    if (span && firstAt.has(span.dataset.place)) play(firstAt.get(span.dataset.place));
  });
  showPartTexts();
  markReports();
  show(0);
  window.nuvorPage = { position, duration, playing: () => playing, play, pause, notes: notes.length };

  // A piece's parts: a button each, which shows that part's text alone.
  function showPartTexts() {
    const tabs = [...document.querySelectorAll('#source .part-tab')];
    const choose = (part) => {
      for (const tab of tabs) tab.setAttribute('aria-pressed', String(tab.dataset.part === part));
      for (const text of document.querySelectorAll('#source .part-text')) {
        text.hidden = text.dataset.part !== part;
      }
    };
    for (const tab of tabs) tab.addEventListener('click', () => choose(tab.dataset.part));
  }

  // What the compile said: each report's line marked, and the words under
  // it with a caret at the column; a click on the list goes to the line.
  function markReports() {
    for (const item of document.querySelectorAll('#source .reports .report')) {
      const text = item.closest('.part-text') || document.getElementById('source');
      const kind = item.classList.contains('error') ? 'error'
        : item.classList.contains('warning') ? 'warning' : 'note';
      const row = text.querySelector('.l[data-line="' + item.dataset.line + '"]');
      if (!row) continue;
      row.classList.add('reported-' + kind);
      const chars = Array.from(row.querySelector('.t').textContent);
      const column = Math.max(1, Number(item.dataset.column) || 1);
      const indent = chars.slice(0, column - 1).map((c) => (c === '\t' ? '\t' : ' ')).join('');
      const words = document.createElement('div');
      words.className = 'l said ' + kind;
      const gap = document.createElement('span');
      gap.className = 'n';
      const said = document.createElement('span');
      said.className = 't';
      said.textContent = indent + '^ ' + kind + ': ' + item.dataset.words;
      words.append(gap, said);
      let after = row;
      while (after.nextElementSibling && after.nextElementSibling.classList.contains('said')) {
        after = after.nextElementSibling;
      }
      after.after(words);
      item.addEventListener('click', () => row.scrollIntoView({ block: 'center' }));
    }
  }
})();
)JS";

}  // namespace nuvor
