// The style and the script of the page that plays and follows a piece
// (page_writer.hpp): plain CSS and JavaScript with standard web features
// only, written into every page so that it needs no other file.
#pragma once

#include <string_view>

namespace nuvor {

// The body is a grid as tall as the window: the controls take what they need, the roll between
// 160px and 45vh, the text the rest. Roll and text scroll on their own, so the controls stay in
// view. The script depends on this layout, since it reads the roll's height to choose how tall a
// row is. It also creates the elements with the classes line, num, el, note, bar and c, and moves
// the class now between them, so a class renamed here must be renamed there too. Line numbers
// can't be selected, which keeps them out of copied text.
inline constexpr std::string_view kPageStyle = R"CSS(
body { margin: 0; font: 14px/1.35 system-ui, sans-serif; color: #222; background: #fafafa;
  display: grid; grid-template-rows: auto minmax(160px, 45vh) 1fr; height: 100vh; }
#controls { display: flex; gap: 8px; align-items: center; padding: 6px 10px; background: #eee;
  border-bottom: 1px solid #ccc; }
#controls input[type=range] { flex: 1; }
#clock { font-variant-numeric: tabular-nums; min-width: 11em; text-align: right; }
#roll { overflow: auto; background: #fff; border-bottom: 1px solid #ccc; position: relative; }
#roll rect.note { fill: #3a6fb0; cursor: pointer; }
#roll rect.note.now { fill: #e07a10; }
#roll line.bar { stroke: #bbb; stroke-width: 1; }
#roll line.c { stroke: #eee; stroke-width: 1; }
#roll line#playhead { stroke: #d22; stroke-width: 2; }
#roll text { font-size: 10px; fill: #888; }
#source { margin: 0; padding: 6px 0; overflow: auto; font: 13px/1.4 ui-monospace, monospace;
  tab-size: 1; -moz-tab-size: 1; }
#source .line { white-space: pre; }
#source .num { display: inline-block; width: 4em; padding-right: 1em; text-align: right;
  color: #999; user-select: none; }
#source .el { cursor: pointer; border-radius: 2px; }
#source .el:hover { background: #dde8f5; }
#source .el.now { background: #ffd27a; }
)CSS";

// The page must define EVENTS, PIECE and SOURCE before this runs, and must already hold the
// elements source, roll, slider, clock, play and pause. In a note, e[5] is the pitch, e[6] the
// name, e[7] the velocity, e[8] the seconds it sounds, and e[9] and e[10] the place of its length,
// where a line of 0 means none. Lines and columns count from 1, and columns count code points,
// because Array.from splits the text that way. The duration is the later of PIECE.seconds and the
// end of the last note to stop, so a note that rings on past the piece is still played out.
inline constexpr std::string_view kPageScript = R"JS(
(function () {
  'use strict';
  // EVENTS: [kind, tick, seconds, line, column, ...]; kind 'n' note (note,
  // name, velocity, seconds sounding, line and column of the length that gave
  // its step), 'p' pause (seconds), 'b' bar (number), 's' a setting (label),
  // 't' quoted text. PIECE: seconds, audio file or null.
  const SOUNDING = EVENTS.filter((e) => e[0] === 'n' || e[0] === 'p');
  const NOTES = EVENTS.filter((e) => e[0] === 'n');
  const key = (e) => e[3] + ':' + e[4];
  // A note of a rhythm list is lit at its letter and at the entry of the
  // list that gave its step.
  const lengthKey = (e) => (e[0] === 'n' && e[9] > 0 ? e[9] + ':' + e[10] : null);
  const end = NOTES.reduce((t, e) => Math.max(t, e[2] + e[8]), PIECE.seconds);
  const duration = Math.max(end, 0.001);

  // The text, each line numbered; every place an event names is a span.
  const placesOnLine = new Map();
  const mark = (line, column) => {
    if (!placesOnLine.has(line)) placesOnLine.set(line, new Set());
    placesOnLine.get(line).add(column);
  };
  for (const e of EVENTS) {
    mark(e[3], e[4]);
    if (lengthKey(e)) mark(e[9], e[10]);
  }
  const spans = new Map();
  const firstEventAt = new Map();
  for (const e of EVENTS) if (!firstEventAt.has(key(e))) firstEventAt.set(key(e), e);
  const source = document.getElementById('source');
  const tail = /[0-9#+\-=.^]/;
  SOURCE.forEach((text, i) => {
    const line = i + 1;
    const row = document.createElement('div');
    row.className = 'line';
    row.id = 'L' + line;
    const num = document.createElement('span');
    num.className = 'num';
    num.textContent = line;
    row.appendChild(num);
    const chars = Array.from(text);
    const columns = placesOnLine.get(line);
    let plain = '';
    const flush = () => { if (plain) row.appendChild(document.createTextNode(plain)); plain = ''; };
    for (let c = 0; c < chars.length;) {
      if (!columns || !columns.has(c + 1)) { plain += chars[c++]; continue; }
      flush();
      const span = document.createElement('span');
      span.className = 'el';
      span.dataset.line = line;
      span.dataset.column = c + 1;
      let word = chars[c++];
      while (c < chars.length && tail.test(chars[c]) && !columns.has(c + 1)) word += chars[c++];
      span.textContent = word;
      const e = firstEventAt.get(line + ':' + span.dataset.column);
      span.title = 'line ' + line + ', column ' + span.dataset.column;
      if (e) span.addEventListener('click', () => { seek(e[2]); play(); });
      spans.set(line + ':' + span.dataset.column, span);
      row.appendChild(span);
    }
    flush();
    source.appendChild(row);
  });

  // The roll: time to the right, pitch upwards.
  const SVG = 'http://www.w3.org/2000/svg';
  let low = 127, high = 0;
  for (const e of NOTES) { low = Math.min(low, e[5]); high = Math.max(high, e[5]); }
  if (low > high) { low = 60; high = 72; }
  low -= 2; high += 2;
  const rollBox = document.getElementById('roll');
  // Rows as tall as the roll's box allows, within reason.
  const rowHeight = Math.max(4, Math.min(14, Math.floor((rollBox.clientHeight - 30) / (high - low + 1))));
  const pxPerSecond = 80, left = 4;
  const height = (high - low + 1) * rowHeight + 14;
  const width = left + duration * pxPerSecond + 40;
  const roll = document.createElementNS(SVG, 'svg');
  roll.setAttribute('width', width);
  roll.setAttribute('height', height);
  const x = (t) => left + t * pxPerSecond;
  const y = (n) => 14 + (high - n) * rowHeight;
  const add = (tag, attrs, parent = roll) => {
    const el = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
    parent.appendChild(el);
    return el;
  };
  for (let n = low; n <= high; ++n) {
    if (n % 12 === 0) add('line', { class: 'c', x1: 0, x2: width, y1: y(n) + rowHeight, y2: y(n) + rowHeight });
  }
  for (const e of EVENTS) {
    if (e[0] !== 'b') continue;
    add('line', { class: 'bar', x1: x(e[2]), x2: x(e[2]), y1: 12, y2: height });
    add('text', { x: x(e[2]) + 2, y: 10 }).textContent = e[5];
  }
  const rects = new Map();
  NOTES.forEach((e, i) => {
    const r = add('rect', {
      class: 'note', x: x(e[2]), y: y(e[5]), width: Math.max(e[8] * pxPerSecond, 2), height: rowHeight - 1,
      'fill-opacity': 0.35 + 0.65 * e[7] / 127, 'data-line': e[3], 'data-column': e[4], 'data-index': i,
    });
    add('title', {}, r).textContent = e[6] + ', line ' + e[3] + ' column ' + e[4] + ', at ' +
      e[2].toFixed(3) + ' s (tick ' + e[1] + '), velocity ' + e[7];
    r.addEventListener('click', () => { seek(e[2]); play(); });
    if (!rects.has(key(e))) rects.set(key(e), []);
    rects.get(key(e)).push(r);
  });
  const playhead = add('line', { id: 'playhead', x1: x(0), x2: x(0), y1: 0, y2: height });
  rollBox.appendChild(roll);

  // The clock is the page's own, so that it follows the piece whatever the
  // sound does. The sound: the audio file the page names, kept in step with
  // the clock, or (without one, or when it can't be played) the notes on a
  // small synthesizer of the browser's.
  let audio = PIECE.audio ? new Audio(PIECE.audio) : null;
  if (audio) audio.addEventListener('error', () => { audio = null; if (playing) sound(); });
  let playing = false, origin = 0, startedAt = 0;
  const position = () =>
    playing ? Math.min(origin + (performance.now() - startedAt) / 1000, duration) : origin;
  let context = null, voices = [], scheduledUpTo = 0, timer = null;
  const synthesize = () => {
    if (!context) return;
    const now = position(), until = now + 0.4;
    for (const e of NOTES) {
      if (e[2] < scheduledUpTo || e[2] >= until || e[2] < now - 0.01) continue;
      const at = context.currentTime + Math.max(e[2] - now, 0);
      const osc = context.createOscillator(), gain = context.createGain();
      osc.type = 'triangle';
      osc.frequency.value = 440 * Math.pow(2, (e[5] - 69) / 12);
      gain.gain.setValueAtTime(0, at);
      gain.gain.linearRampToValueAtTime(0.12 * e[7] / 127, at + 0.01);
      gain.gain.setValueAtTime(0.12 * e[7] / 127, at + Math.max(e[8] - 0.03, 0.01));
      gain.gain.linearRampToValueAtTime(0, at + Math.max(e[8], 0.02));
      osc.connect(gain).connect(context.destination);
      osc.start(at);
      osc.stop(at + Math.max(e[8], 0.02) + 0.01);
      voices.push(osc);
    }
    scheduledUpTo = Math.max(scheduledUpTo, until);
  };
  const silence = () => {
    for (const v of voices) { try { v.stop(); } catch (err) { /* already ended */ } }
    voices = [];
    if (timer) clearInterval(timer);
    timer = null;
  };
  const sound = () => {
    silence();
    if (audio) {
      audio.currentTime = origin;
      audio.play().catch(() => {});
      // Back in step when the sound drifts from the clock.
      timer = setInterval(() => {
        if (audio && !audio.paused && Math.abs(audio.currentTime - position()) > 0.25) {
          audio.currentTime = position();
        }
      }, 1000);
      return;
    }
    try {
      if (!context && window.AudioContext) context = new AudioContext();
      if (context && context.state === 'suspended') context.resume().catch(() => {});
    } catch (err) { context = null; }
    scheduledUpTo = origin;
    synthesize();
    timer = setInterval(synthesize, 100);
  };

  // What sounds now: the notes (or the rest) that started last.
  const starts = SOUNDING.map((e) => e[2]);
  let lit = [];
  const light = (t) => {
    let lo = 0, hi = starts.length;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (starts[mid] <= t) lo = mid + 1; else hi = mid; }
    const keys = [];
    if (lo > 0) {
      const at = starts[lo - 1];
      for (let i = lo - 1; i >= 0 && starts[i] === at; --i) {
        keys.push(key(SOUNDING[i]));
        const length = lengthKey(SOUNDING[i]);
        if (length && !keys.includes(length)) keys.push(length);
      }
    }
    const next = keys.join(' ');
    if (next === lit.join(' ')) return;
    for (const k of lit) {
      if (spans.has(k)) spans.get(k).classList.remove('now');
      for (const r of rects.get(k) || []) r.classList.remove('now');
    }
    lit = keys;
    for (const k of lit) {
      if (spans.has(k)) {
        spans.get(k).classList.add('now');
        if (playing) spans.get(k).scrollIntoView({ block: 'nearest' });
      }
      for (const r of rects.get(k) || []) r.classList.add('now');
    }
    document.body.dataset.highlighted = next;
  };

  const slider = document.getElementById('slider');
  slider.max = duration;
  const clock = document.getElementById('clock');
  const shown = (t) => Math.floor(t / 60) + ':' + (t % 60).toFixed(1).padStart(4, '0');
  const draw = () => {
    const t = position();
    playhead.setAttribute('x1', x(t));
    playhead.setAttribute('x2', x(t));
    slider.value = t;
    clock.textContent = shown(t) + ' / ' + shown(duration);
    document.body.dataset.position = t.toFixed(3);
    light(t);
    if (playing) {
      const px = x(t);
      if (px < rollBox.scrollLeft || px > rollBox.scrollLeft + rollBox.clientWidth - 40) {
        rollBox.scrollLeft = Math.max(px - 40, 0);
      }
      if (t >= duration) { pause(); return; }
      requestAnimationFrame(draw);
    }
  };
  function seek(t) {
    origin = Math.min(Math.max(t, 0), duration);
    startedAt = performance.now();
    if (playing) sound();
    draw();
  }
  function play() {
    if (playing) return;
    if (origin >= duration) origin = 0;
    playing = true;
    startedAt = performance.now();
    document.body.dataset.playing = 'yes';
    sound();
    requestAnimationFrame(draw);
  }
  function pause() {
    origin = position();
    playing = false;
    document.body.dataset.playing = 'no';
    silence();
    if (audio) audio.pause();
    draw();
  }
  document.getElementById('play').addEventListener('click', play);
  document.getElementById('pause').addEventListener('click', pause);
  slider.addEventListener('input', () => seek(parseFloat(slider.value)));
  // For programs that drive the page (its tests among them).
  const heard = () => (audio ? { file: PIECE.audio, paused: audio.paused, time: audio.currentTime }
    : { file: null, synthesizer: context !== null });
  window.nuvorPage = { play, pause, seek, position, duration, heard };
  document.body.dataset.playing = 'no';
  draw();
})();
)JS";

}  // namespace nuvor
