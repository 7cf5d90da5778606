/*
 * Holds the browser side of a live session as one string. Its script listens to /events: a "music"
 * event brings edits to the notes and text, which takeMusic applies before it restores the
 * position, and a "report" event shows messages and marks a bad line. While playing, each
 * animation frame reads the position from the page's own clock, schedules tones up to 250 ms ahead
 * and redraws the roll, the marked text and the slider. Position, drawing and clicks all read the
 * shared `music` arrays, sorted by start so that binary searches find their place.
 */
#include "live/live_page_script.hpp"

namespace nuvor {

// The text runs up to the closing )JS", so that sequence can't appear inside. In takeMusic the
// order matters: the old tick and bars are read before decode replaces `music`, and applyText
// precedes indexPlaces, which splits the new lines into elements. decode assigns `music` before it
// adds tempos, because msOfTick reads them from there. A negative `removed` replaces all notes or
// lines; otherwise only that stretch is spliced. Time follows 240000 / (wholeTicks * tempo) ms a
// tick: with 192 ticks and tempo 120, 48 ticks last 500 ms.
const std::string_view kLivePageScript = R"JS('use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const slider = $('position');
  const clockText = $('clock');
  const playButton = $('play');
  const pauseButton = $('pause');
  const rollBox = $('roll');
  const sourceBox = $('source');
  const canvas = document.createElement('canvas');
  rollBox.append(canvas);
  const pen = canvas.getContext('2d');

  const style = document.createElement('style');
  style.textContent = '#live-messages{margin:0;padding:.5em 1em;background:#fff4f4;border-bottom:1px solid #e0b0b0;' +
    'font-family:monospace;font-size:13px;white-space:pre-wrap;color:#800}' +
    '#live-messages.warning{background:#fffbe8;border-color:#e0d090;color:#654}' +
    '.l.bad{background:#fdd}.l.bad .n{color:#a00;font-weight:bold}#live-status{color:#555;font-size:.85em}';
  document.head.append(style);
  const header = document.querySelector('header');
  const toggle = document.createElement('label');
  toggle.innerHTML = '<input id="from-edit" type="checkbox"> Play from the edit';
  const fromEdit = toggle.querySelector('input');
  const status = document.createElement('span');
  status.id = 'live-status';
  header.append(toggle, status);
  const messages = document.createElement('pre');
  messages.id = 'live-messages';
  messages.hidden = true;
  header.after(messages);
  let sound = 'sound: the page\'s own tones';
  const say = (text) => { status.dataset.said = text; status.textContent = text + ' \u00b7 ' + sound; };
  const now = () => performance.timeOrigin + performance.now();

  // The music of the version shown: the notes in typed arrays, in the order
  // of their starts, and the clock.
  let music = {
    n: 0, start: new Int32Array(0), end: new Int32Array(0), pitch: new Uint8Array(0),
    velocity: new Uint8Array(0), line: new Int32Array(0), column: new Int32Array(0),
    lengthLine: new Int32Array(0), lengthColumn: new Int32Array(0), part: new Uint8Array(0),
    startMs: new Float64Array(0), endMs: new Float64Array(0), tempos: [{ tick: 0, ms: 0, tempo: 120 }],
    wholeTicks: 192, bars: [0], parts: [{ name: '', program: 0, drums: false }], low: 60, high: 72, duration: 0, longest: 0, longestTicks: 0,
  };
  const tempoAt = (key, value) => {
    const tempos = music.tempos;
    let lo = 0, hi = tempos.length;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (tempos[mid][key] <= value) lo = mid + 1; else hi = mid; }
    return tempos[Math.max(0, lo - 1)];
  };
  const msPerTick = (t) => 240000 / (music.wholeTicks * t.tempo);
  const msOfTick = (tick) => { const t = tempoAt('tick', tick); return t.ms + (tick - t.tick) * msPerTick(t); };
  const tickOfMs = (ms) => { const t = tempoAt('ms', ms); return t.tick + (ms - t.ms) / msPerTick(t); };

  // The notes as the server numbers them (nine numbers a note, each
  // counted from the note before), changed in place where an edit changed
  // them, then read into the arrays.
  const kFields = 9;
  let raw = new Int32Array(0);
  const spliceNotes = (change) => {
    const removed = change.removed < 0 ? raw.length / kFields : change.removed;
    const from = change.removed < 0 ? 0 : change.from;
    const next = new Int32Array(raw.length + change.notes.length - removed * kFields);
    next.set(raw.subarray(0, from * kFields), 0);
    next.set(change.notes, from * kFields);
    next.set(raw.subarray((from + removed) * kFields), from * kFields + change.notes.length);
    raw = next;
  };
  const decode = (data) => {
    spliceNotes(data.notes);
    const n = Math.floor(raw.length / kFields);
    const m = {
      n, start: new Int32Array(n), end: new Int32Array(n), pitch: new Uint8Array(n), velocity: new Uint8Array(n),
      line: new Int32Array(n), column: new Int32Array(n), lengthLine: new Int32Array(n),
      lengthColumn: new Int32Array(n), part: new Uint8Array(n), startMs: new Float64Array(n),
      endMs: new Float64Array(n), tempos: [{ tick: 0, ms: 0, tempo: 120 }], wholeTicks: data.wholeTicks,
      bars: data.bars, parts: data.parts, low: 127, high: 0, duration: 0, longest: 0, longestTicks: 0,
    };
    music = m;
    for (let i = 0; i + 1 < data.tempos.length; i += 2) {
      const tick = data.tempos[i];
      m.tempos.push({ tick, ms: msOfTick(tick), tempo: data.tempos[i + 1] });
    }
    // The starts come in order: the tempo in force moves only forward.
    const tempos = m.tempos;
    let t = 0;
    const msAt = (tick, from) => {
      let j = from;
      while (j + 1 < tempos.length && tempos[j + 1].tick <= tick) ++j;
      return j;
    };
    let tick = 0, line = 0;
    for (let i = 0, k = 0; i < n; ++i, k += kFields) {
      tick += raw[k];
      line += raw[k + 4];
      m.start[i] = tick;
      m.end[i] = tick + raw[k + 1];
      m.pitch[i] = raw[k + 2];
      m.velocity[i] = raw[k + 3];
      m.line[i] = line;
      m.column[i] = raw[k + 5];
      m.lengthLine[i] = line + raw[k + 6];
      m.lengthColumn[i] = raw[k + 7];
      m.part[i] = raw[k + 8];
      t = msAt(tick, t);
      const a = tempos[t];
      m.startMs[i] = a.ms + (tick - a.tick) * msPerTick(a);
      const e = tempos[msAt(m.end[i], t)];
      m.endMs[i] = e.ms + (m.end[i] - e.tick) * msPerTick(e);
      if (m.pitch[i] < m.low) m.low = m.pitch[i];
      if (m.pitch[i] > m.high) m.high = m.pitch[i];
      if (m.endMs[i] > m.duration) m.duration = m.endMs[i];
      if (m.endMs[i] - m.startMs[i] > m.longest) m.longest = m.endMs[i] - m.startMs[i];
      if (raw[k + 1] > m.longestTicks) m.longestTicks = raw[k + 1];
    }
    if (m.low > m.high) { m.low = 60; m.high = 72; }
    m.low = Math.max(0, m.low - 2);
    m.high = Math.min(127, m.high + 2);
  };
  const firstStartingAfter = (ms) => {
    let lo = 0, hi = music.n;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (music.startMs[mid] < ms) lo = mid + 1; else hi = mid; }
    return lo;
  };
  const firstTickAfter = (tick) => {
    let lo = 0, hi = music.n;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (music.start[mid] < tick) lo = mid + 1; else hi = mid; }
    return lo;
  };

  // The text: a block per line, replaced only where an edit changed it.
  // Each line keeps the elements of the text that notes came from, by
  // column, made when the line is first shown.
  let lines = [];  // {box, text, spans: Map of column to span, or null until made}
  const makeLine = (markup) => {
    const box = document.createElement('div');
    box.className = 'l';
    const number = document.createElement('span');
    number.className = 'n';
    const text = document.createElement('span');
    text.className = 't';
    text.innerHTML = markup;
    box.append(number, text);
    return { box, text, spans: null };
  };
  const number = (from, to) => {
    for (let i = from; i < to; ++i) {
      const l = lines[i];
      l.box.dataset.line = String(i + 1);
      l.box.firstChild.textContent = String(i + 1);
    }
  };
  const applyText = (change) => {
    const removed = change.removed < 0 ? lines.length : change.removed;
    const from = change.removed < 0 ? 0 : change.from;
    const fresh = change.lines.map(makeLine);
    const gone = lines.slice(from, from + removed);
    const after = lines[from + removed];
    for (const l of gone) l.box.remove();
    const parts = document.createDocumentFragment();
    for (const l of fresh) parts.append(l.box);
    if (after) sourceBox.insertBefore(parts, after.box); else sourceBox.append(parts);
    lines = lines.slice(0, from).concat(fresh, lines.slice(from + removed));
    number(from, fresh.length === removed ? from + fresh.length : lines.length);
  };

  // The notes of each line, by the places they came from, found once a
  // version (sorted by line in two passes over the arrays: placesFrom[L]
  // is where line L's pairs of column and note start in places); then the
  // elements of the lines that have none yet.
  let placesFrom = new Int32Array(2);
  let places = new Int32Array(0);
  const tail = /[0-9.#+\-]/;
  const indexPlaces = () => {
    const last = lines.length + 1;
    const from = new Int32Array(last + 2);
    const each = (visit) => {
      for (let i = 0; i < music.n; ++i) {
        visit(music.line[i], music.column[i], i);
        if (music.lengthColumn[i] > 0) visit(music.lengthLine[i], music.lengthColumn[i], i);
      }
    };
    const inText = (line, column) => line >= 1 && line <= last && column >= 1;
    each((line, column) => { if (inText(line, column)) from[line + 1] += 2; });
    for (let l = 1; l < from.length; ++l) from[l] += from[l - 1];
    const fill = from.slice();
    const pairs = new Int32Array(from[last + 1]);
    each((line, column, i) => {
      if (!inText(line, column)) return;
      pairs[fill[line]++] = column;
      pairs[fill[line]++] = i;
    });
    placesFrom = from;
    places = pairs;
    for (let i = 0; i < lines.length; ++i) if (!lines[i].spans) makeElements(i);
  };
  // Calls visit(column, note) for every place on `line`.
  const onLine = (line, visit) => {
    if (line < 1 || line + 1 >= placesFrom.length) return;
    for (let k = placesFrom[line]; k < placesFrom[line + 1]; k += 2) visit(places[k], places[k + 1]);
  };
  const makeElements = (index) => {
    const l = lines[index];
    l.spans = new Map();
    const set = new Set();
    onLine(index + 1, (column) => set.add(column));
    if (set.size === 0) return;
    const chars = Array.from(l.text.textContent);
    const columns = [...set].sort((a, b) => a - b).filter((c) => c <= chars.length);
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
      span.dataset.column = String(column);
      span.textContent = chars.slice(from, to).join('');
      parts.append(span);
      l.spans.set(column, span);
      at = to;
    });
    if (at < chars.length) parts.append(chars.slice(at).join(''));
    l.text.replaceChildren(parts);
  };
  const spanOf = (line, column) => {
    const l = lines[line - 1];
    return l && l.spans ? l.spans.get(column) : undefined;
  };

  // The roll, drawn on the canvas: only the bars and notes in view.
  const colours = ['#3b6fb6', '#c0504d', '#4f9a4f', '#8064a2', '#d08a2a', '#2a9db0', '#a0527a', '#6d7a2a'];
  let viewTick = 0;
  let scrolledByHand = -Infinity;
  const following = () => performance.now() - scrolledByHand > 3000;
  const pxPerTick = () => 160 / music.wholeTicks;
  // The roll's size, kept as it changes: reading it while drawing would
  // make the browser lay out the page there and then.
  let boxWidth = rollBox.clientWidth, boxHeight = rollBox.clientHeight;
  new ResizeObserver(([entry]) => {
    boxWidth = entry.contentRect.width;
    boxHeight = entry.contentRect.height;
    draw(tickOfMs(position()));
  }).observe(rollBox);
  const layout = () => {
    const width = boxWidth, height = boxHeight;
    const scale = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(width * scale) || canvas.height !== Math.round(height * scale)) {
      canvas.width = Math.round(width * scale);
      canvas.height = Math.round(height * scale);
    }
    pen.setTransform(scale, 0, 0, scale, 0, 0);
    const rows = music.high - music.low + 1;
    return { width, height, top: 16, row: Math.max(1, (height - 20) / rows) };
  };
  let sounding = new Set();
  const draw = (tick) => {
    const v = layout();
    const px = pxPerTick();
    const endTick = viewTick + v.width / px;
    pen.clearRect(0, 0, v.width, v.height);
    pen.fillStyle = '#fafafa';
    pen.fillRect(0, v.top, v.width, v.height - v.top);
    pen.strokeStyle = '#bbb';
    pen.fillStyle = '#777';
    pen.font = '11px sans-serif';
    const bars = music.bars;
    let b = 0;
    { let lo = 0, hi = bars.length; while (lo < hi) { const mid = (lo + hi) >> 1; if (bars[mid] < viewTick) lo = mid + 1; else hi = mid; } b = lo; }
    pen.beginPath();
    for (; b < bars.length && bars[b] <= endTick; ++b) {
      const x = Math.round((bars[b] - viewTick) * px) + 0.5;
      pen.moveTo(x, v.top);
      pen.lineTo(x, v.height);
      pen.fillText(String(b + 1), x + 2, 11);
    }
    pen.stroke();
    const yOf = (pitch) => v.top + (music.high - pitch) * v.row;
    for (let i = firstTickAfter(viewTick - music.longestTicks); i < music.n && music.start[i] <= endTick; ++i) {
      if (music.end[i] < viewTick) continue;
      const x = (music.start[i] - viewTick) * px;
      const w = Math.max(1, (music.end[i] - music.start[i]) * px - 1);
      pen.fillStyle = sounding.has(i) ? '#e08a00' : colours[music.part[i] % colours.length];
      pen.globalAlpha = 0.45 + 0.55 * music.velocity[i] / 127;
      pen.fillRect(x, yOf(music.pitch[i]), w, Math.max(1, v.row - 1));
    }
    pen.globalAlpha = 1;
    const x = Math.round((tick - viewTick) * px) + 0.5;
    pen.strokeStyle = '#d22';
    pen.lineWidth = 1.5;
    pen.beginPath();
    pen.moveTo(x, v.top);
    pen.lineTo(x, v.height);
    pen.stroke();
    pen.lineWidth = 1;
  };
  const noteAt = (x, y) => {
    const v = layout();
    const px = pxPerTick();
    const tick = viewTick + x / px;
    const pitch = music.high - Math.floor((y - v.top) / v.row);
    for (let i = firstTickAfter(tick - music.longestTicks); i < music.n && music.start[i] <= tick; ++i) {
      if (music.pitch[i] === pitch && music.end[i] > tick) return i;
    }
    return -1;
  };

  // Sound: the General MIDI SoundFont the server gives, through FluidSynth
  // running in the page (/player.js), once it is loaded; until then, or
  // without one, one simple voice per note through Web Audio. Either is
  // scheduled a little ahead of the clock; the page follows its own clock
  // whether or not the browser lets it sound.
  let audio = null;
  let master = null;
  let voices = [];
  let nextToSound = 0;
  let audioBase = 0;
  const soundfont = document.querySelector('main').dataset.soundfont || '';
  let synth = null;
  let synthAsked = false;
  const ownTones = 'sound: the page\'s own tones';
  if (soundfont && window.nuvorSynth) {
    sound = 'sound: the SoundFont ' + soundfont + ', loaded when the music first plays';
  }
  const fail = (why) => { sound = ownTones + ' (' + why + ')'; say(status.dataset.said || ''); };
  const channelOf = (part) => Math.min(15, part < 9 ? part : part + 1);
  const setPrograms = () => {
    if (!synth) return;
    music.parts.forEach((part, i) => synth.program(part.drums ? 9 : channelOf(i), part.program, part.drums));
  };
  // Fetched and loaded once, when the music first plays (a SoundFont is
  // often larger than 100 MB): the page's own tones play meanwhile.
  function loadSynth() {
    if (synthAsked || !soundfont || !window.nuvorSynth || !audio) return;
    synthAsked = true;
    sound = 'sound: loading the SoundFont ' + soundfont + ' (the page\'s own tones until then)';
    say(status.dataset.said || '');
    fetch('/soundfont')
      .then((answer) => (answer.ok ? answer.arrayBuffer() : Promise.reject(new Error('fetch'))))
      .then((bytes) => window.nuvorSynth(audio, bytes).then((player) => {
        synth = player;
        setPrograms();
        sound = 'sound: the SoundFont ' + soundfont;
        say(status.dataset.said || '');
        if (playing) play(position());
      }, () => fail('the SoundFont could not be loaded')),
      () => fail('the SoundFont could not be fetched'));
  }
  // Every tone started, for scripts that time the page: when it was asked
  // for and when it is heard, on the page's wall clock.
  const tones = [];
  const heard = (time) => now() + (time - audio.currentTime) * 1000;
  const startSound = (from) => {
    try {
      if (!audio) {
        audio = new AudioContext();
        master = audio.createGain();
        master.gain.value = 0.5;
        master.connect(audio.destination);
        loadSynth();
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
    if (synth) synth.stop();
  };
  const soundNote = (i) => {
    if (tones.length > 2000) tones.splice(0, 1000);
    if (synth) {
      const t0 = Math.max(audioBase + music.startMs[i] / 1000, audio.currentTime);
      const t1 = Math.max(audioBase + music.endMs[i] / 1000, t0 + 0.03);
      const part = music.part[i];
      const drums = music.parts[part] && music.parts[part].drums;
      synth.note(drums ? 9 : channelOf(part), music.pitch[i], music.velocity[i], t0, t1);
      tones.push([now(), heard(synth.heardAt(t0))]);
      return;
    }
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = 'triangle';
    osc.frequency.value = 440 * Math.pow(2, (music.pitch[i] - 69) / 12);
    const t0 = Math.max(audioBase + music.startMs[i] / 1000, audio.currentTime);
    const t1 = Math.max(audioBase + music.endMs[i] / 1000, t0 + 0.03);
    const level = 0.25 * music.velocity[i] / 127;
    gain.gain.setValueAtTime(0, t0);
    gain.gain.linearRampToValueAtTime(level, t0 + 0.01);
    gain.gain.setValueAtTime(level, Math.max(t0 + 0.01, t1 - 0.03));
    gain.gain.linearRampToValueAtTime(0, t1);
    osc.connect(gain).connect(master);
    osc.start(t0);
    osc.stop(t1 + 0.01);
    tones.push([now(), heard(t0)]);
    osc.onended = () => { voices = voices.filter((v) => v !== osc); };
    voices.push(osc);
  };
  const scheduleSound = (ms) => {
    if (!audio) return;
    while (nextToSound < music.n && music.startMs[nextToSound] < ms + 250) soundNote(nextToSound++);
  };

  // The player: a position in milliseconds, moving while it plays.
  let playing = false;
  let offset = 0;
  let startedAt = 0;
  let dragging = false;
  const position = () => (playing ? Math.min(music.duration, offset + performance.now() - startedAt) : offset);
  const play = (from = position()) => {
    offset = from >= music.duration ? 0 : Math.max(0, from);
    stopSound();
    startedAt = performance.now();
    playing = true;
    startSound(offset);
    scheduleSound(offset);
    playButton.disabled = true;
    pauseButton.disabled = false;
    requestAnimationFrame(frame);
  };
  const pause = () => {
    offset = position();
    playing = false;
    stopSound();
    playButton.disabled = false;
    pauseButton.disabled = true;
    show(offset);
  };
  const seek = (ms) => { if (playing) play(ms); else { offset = ms; show(ms); } };

  let marked = [];
  const clockOf = (ms) => {
    const tenths = Math.floor(ms / 100);
    const s = Math.floor(tenths / 10);
    return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0') + '.' + (tenths % 10);
  };
  function show(ms) {
    const tick = tickOfMs(ms);
    const v = boxWidth / pxPerTick();
    if (following() && (tick < viewTick || tick > viewTick + 0.85 * v)) viewTick = Math.max(0, tick - 0.1 * v);
    // What sounds now, in the roll and in the text.
    sounding = new Set();
    for (let i = firstStartingAfter(ms + 0.001) - 1; i >= 0 && music.startMs[i] >= ms - music.longest; --i) {
      if (music.endMs[i] > ms) sounding.add(i);
    }
    const next = [];
    for (const i of sounding) {
      const a = spanOf(music.line[i], music.column[i]);
      if (a) next.push(a);
      if (music.lengthColumn[i] > 0) {
        const b = spanOf(music.lengthLine[i], music.lengthColumn[i]);
        if (b) next.push(b);
      }
    }
    const keep = new Set(next);
    for (const e of marked) if (!keep.has(e)) e.classList.remove('now');
    for (const e of next) e.classList.add('now');
    if (next.length > 0 && !marked.includes(next[0]) && following()) {
      next[0].scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
    marked = next;
    draw(tick);
    if (!dragging) slider.value = String(Math.round(ms));
    clockText.textContent = clockOf(ms);
  }
  function frame() {
    if (!playing) return;
    const ms = position();
    scheduleSound(ms);
    show(ms);
    if (ms >= music.duration) { pause(); offset = music.duration; return; }
    requestAnimationFrame(frame);
  }

  playButton.addEventListener('click', () => play());
  pauseButton.addEventListener('click', pause);
  slider.addEventListener('pointerdown', () => { dragging = true; });
  slider.addEventListener('pointerup', () => { dragging = false; });
  slider.addEventListener('input', () => seek(Number(slider.value)));
  for (const kind of ['wheel', 'touchmove', 'pointerdown']) {
    sourceBox.addEventListener(kind, () => { scrolledByHand = performance.now(); }, { passive: true });
  }
  rollBox.addEventListener('wheel', (event) => {
    event.preventDefault();
    scrolledByHand = performance.now();
    viewTick = Math.max(0, viewTick + (event.deltaX || event.deltaY) / pxPerTick());
    draw(tickOfMs(position()));
  }, { passive: false });
  canvas.addEventListener('click', (event) => {
    const box = canvas.getBoundingClientRect();
    const i = noteAt(event.clientX - box.left, event.clientY - box.top);
    if (i >= 0) play(music.startMs[i]);
  });
  sourceBox.addEventListener('click', (event) => {
    const span = event.target.closest('.el');
    if (!span) return;
    const line = Number(span.closest('.l').dataset.line);
    const column = Number(span.dataset.column);
    let first = Infinity;
    onLine(line, (at, i) => { if (at === column) first = Math.min(first, music.startMs[i]); });
    if (first < Infinity) play(first);
  });

  // Across versions the position stays at the same bar and beat.
  const barIndex = (ticks, tick) => {
    let lo = 0, hi = ticks.length;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (ticks[mid] <= tick) lo = mid + 1; else hi = mid; }
    return Math.max(0, lo - 1);
  };
  const sameBeat = (tick, before, after) => {
    if (!before || !after || after.length === 0) return tick;
    const i = barIndex(before, tick);
    const into = tick - before[i];
    const j = Math.min(i, after.length - 1);
    const length = j + 1 < after.length ? after[j + 1] - after[j] : Infinity;
    return after[j] + Math.min(into, length);
  };

  let version = 0;
  const live = { version: () => version, versions: 0, receivedAt: 0, shownAt: 0, sound: () => sound, tones };
  const takeMusic = (data) => {
    const first = version === 0;
    const wasPlaying = playing;
    const tick = first ? 0 : tickOfMs(position());
    const before = first ? null : music.bars;
    if (playing) stopSound();
    const t0 = performance.now();
    decode(data);
    setPrograms();
    const t1 = performance.now();
    applyText(data.text);
    const t2 = performance.now();
    indexPlaces();
    const t3 = performance.now();
    live.spent = { notes: t1 - t0, text: t2 - t1, places: t3 - t2 };
    version = data.version;
    slider.max = String(Math.ceil(music.duration));
    const toEdit = fromEdit.checked && data.editTick >= 0;
    const next = toEdit ? data.editTick : sameBeat(tick, before, music.bars);
    const ms = Math.min(msOfTick(next), music.duration);
    marked = marked.filter((e) => e.isConnected);
    if (wasPlaying) play(ms); else seek(ms);
    live.spent.drawn = performance.now() - t3;
  };
  const showReport = (report) => {
    for (const line of sourceBox.querySelectorAll('.l.bad')) line.classList.remove('bad');
    messages.textContent = report.messages;
    messages.hidden = report.messages === '';
    messages.classList.toggle('warning', !report.keptLast);
    if (report.keptLast && report.line > 0 && lines[report.line - 1]) {
      const line = lines[report.line - 1].box;
      line.classList.add('bad');
      line.scrollIntoView({ block: 'nearest' });
    }
    say(report.keptLast ? 'live: not compiled; version ' + version + ' plays on' : 'live: version ' + version);
  };

  const events = new EventSource('/events');
  events.addEventListener('music', (event) => {
    live.receivedAt = now();
    const data = JSON.parse(event.data);
    live.parsed = now() - live.receivedAt;
    takeMusic(data);
    say('live: version ' + version);
    // Shown once the browser has painted the new version.
    requestAnimationFrame(() => setTimeout(() => { live.shownAt = now(); live.versions += 1; }, 0));
  });
  events.addEventListener('report', (event) => showReport(JSON.parse(event.data)));
  events.addEventListener('error', () => say('live: the server can\'t be reached; trying again'));
  say('live: waiting for the music');
  window.nuvorLive = live;
  window.nuvorPage = {
    position, get duration() { return music.duration; }, playing: () => playing, play, pause, seek,
    get notes() { return music.n; }, msOfTick, tickOfMs,
    // [pitch, start tick] of every note, for scripts that check the music.
    noteList: () => Array.from({ length: music.n }, (_, i) => [music.pitch[i], music.start[i]]),
  };
})();
)JS";

}  // namespace nuvor
