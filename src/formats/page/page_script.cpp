/*
 * Holds a page's style sheet and browser script as two string constants. The script reads the
 * piano roll from the page as text, takes a tempo clock and a list of notes from it, and ties the
 * notes to characters of the source text through place strings. From then on a position in
 * milliseconds drives everything: frame() asks for it, schedules sound and calls show(), which
 * moves the playhead and marks what sounds. The ids, class names and data attributes used here are
 * shared with the markup of the page, so a change to one needs the same change in the other.
 */
#include "formats/page/page_script.hpp"

namespace nuvor {

// The two panes have a limited height and scroll by themselves, and drawRoll() depends on that,
// since it works out what to draw from the scroll position of the roll pane. The order values put
// the source text to the left of the roll whatever their order in the markup. The playhead takes
// no pointer events, so a click on it reaches the note beneath. An empty pass heading stays hidden
// until showTurns() writes the section into it.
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
.pass{position:sticky;top:0;z-index:1;padding:.2em .6em;font-family:sans-serif;font-weight:bold;background:#eef4fc;border-bottom:1px solid #c5d6ee}
.pass:empty{display:none}
.form-source{padding:.5em .6em .2em;font-family:sans-serif;color:#555;border-top:1px solid #eee}
)";

// The roll is parsed line by line with plain string searches, so a shape has to stay on one line
// and give one element. drawBand() relies on this when it pairs the children the browser made with
// the shape lines by position; a line giving two elements would attach later notes to the wrong
// shapes. In the first band the style elements come before the shapes, so the pairing starts after
// them. A missing attribute reads as null and then as 0, which is why the top of a shape is looked
// for in y, then y1, then cy.
const std::string_view kPageScript = R"JS('use strict';
(() => {
  // The roll waits unparsed, as text: one shape a line (the styles a few),
  // the way the roll's writer puts it. The script reads the clock, the
  // frames and the notes from the text and draws the roll in bands of its
  // height as the view comes near them (see drawRoll).
  const picture = document.getElementById('roll-picture');
  const slider = document.getElementById('position');
  const clockText = document.getElementById('clock');
  const playButton = document.getElementById('play');
  const pauseButton = document.getElementById('pause');
  if (!picture) return;
  const NS = 'http://www.w3.org/2000/svg';
  const rollLines = picture.textContent.split('\n');
  const attribute = (line, name) => {
    const at = line.indexOf(' ' + name + '="');
    if (at < 0) return null;
    const from = at + name.length + 3;
    return line.slice(from, line.indexOf('"', from));
  };
  const number = (line, name) => Number(attribute(line, name));
  const rootLine = rollLines.find((l) => l.startsWith('<svg ')) || '<svg>';
  const svg = document.createElementNS(NS, 'svg');
  {
    const parsed = document.createElementNS(NS, 'svg');
    parsed.innerHTML = rootLine + '</svg>';
    for (const a of parsed.firstElementChild.attributes) svg.setAttribute(a.name, a.value);
  }
  const wholeTicks = Number(svg.dataset.wholeTicks) || 192;
  const lineTicks = Number(svg.dataset.lineTicks) || wholeTicks * 16;

  // The shapes, each a line of text with where it starts; the styles and
  // other lines of several go whole into the first band.
  const shapes = [];
  const frames = [];
  const tempos = [{ tick: 0, ms: 0, tempo: 120 }];
  let head = '';
  for (let i = rollLines.indexOf(rootLine) + 1; i < rollLines.length; ++i) {
    const line = rollLines[i];
    if (line.startsWith('<style')) {
      let block = line;
      while (!rollLines[i].includes('</style>') && i + 1 < rollLines.length) block += '\n' + rollLines[++i];
      head += block + '\n';
      continue;
    }
    if (line === '' || line.startsWith('</svg')) continue;
    if (line.startsWith('<rect class="roll"')) {
      frames.push({ x: number(line, 'x'), y: number(line, 'y'), width: number(line, 'width'), height: number(line, 'height') });
    } else if (line.startsWith('<g class="tempo"')) {
      tempos.push({ tick: number(line, 'data-tick'), ms: number(line, 'data-ms'), tempo: number(line, 'data-tempo') });
    }
    shapes.push(line);
  }

  // The clock: a tempo of 120 until the first tempo mark.
  const msPerTick = (t) => 240000 / (wholeTicks * t.tempo);
  const lastAtOrBefore = (key, value) => {
    let lo = 0, hi = tempos.length - 1;
    while (lo < hi) { const mid = (lo + hi + 1) >> 1; if (tempos[mid][key] <= value) lo = mid; else hi = mid - 1; }
    return tempos[lo];
  };
  const msOfTick = (tick) => { const t = lastAtOrBefore('tick', tick); return t.ms + (tick - t.tick) * msPerTick(t); };
  const tickOfMs = (ms) => { const t = lastAtOrBefore('ms', ms); return t.tick + (ms - t.ms) / msPerTick(t); };

  // A piece of several parts draws each part's notes with its class p1, p2,
  // ..., and shows each part's text in a .part-text of its own; a place is
  // then "PART/LINE:COLUMN", and for one source "LINE:COLUMN".
  const partOf = (line) => {
    const m = /(?:^|\s)p(\d+)(?:\s|$)/.exec(attribute(line, 'class') || '');
    return m ? Number(m[1]) : 0;
  };
  const placeKey = (part, line, column) => (part > 0 ? part + '/' : '') + line + ':' + column;

  // A part that plays a form lists its turns: where each starts to sound,
  // which of the part's texts it reads, its section and its pass. Its
  // places are "PART.TEXT/LINE:COLUMN", so that each pass of a section
  // marks the same elements of its text.
  const forms = new Map();
  for (const list of document.querySelectorAll('#source .turns')) {
    const part = Number(list.closest('.part-text').dataset.part);
    const turns = [...list.children].map((li) => ({
      tick: Number(li.dataset.tick), text: Number(li.dataset.text), pass: Number(li.dataset.pass),
      times: Number(li.dataset.times), section: li.textContent,
    })).filter((t) => t.tick >= 0);
    forms.set(part, { turns, shown: list.parentElement.querySelector('.pass'), now: -1 });
  }
  // The turn of `part`'s form that plays at `tick`: the last to start by then.
  const turnAt = (part, tick) => {
    const turns = forms.get(part).turns;
    let lo = 0, hi = turns.length - 1;
    while (lo < hi) { const mid = (lo + hi + 1) >> 1; if (turns[mid].tick <= tick) lo = mid; else hi = mid - 1; }
    return lo;
  };
  const formPlaceKey = (part, tick, line, column) => {
    if (!forms.has(part) || forms.get(part).turns.length === 0) return placeKey(part, line, column);
    return part + '.' + forms.get(part).turns[turnAt(part, tick)].text + '/' + line + ':' + column;
  };

  // The notes, each with the places it came from and, once drawn, the
  // shapes that draw it. shapeNotes[i] is the note of shape i.
  const notes = [];
  const byShape = new Map();
  const firstPieces = new Map();
  const shapeNotes = new Array(shapes.length);
  shapes.forEach((line, i) => {
    const cont = line.startsWith('<rect class="note-cont');
    if (!cont && !line.startsWith('<rect class="note')) return;
    const key = attribute(line, 'data-note') + '@' + attribute(line, 'data-tick');
    let note = cont ? firstPieces.get(key) : undefined;
    if (!note) {
      note = {
        pitch: number(line, 'data-note'), velocity: number(line, 'data-velocity'),
        start: msOfTick(number(line, 'data-tick')), end: msOfTick(number(line, 'data-end')),
        places: [], shapes: [],
      };
      const part = partOf(line);
      const tick = number(line, 'data-tick');
      note.part = part;
      note.tick = tick;
      const placeLine = attribute(line, 'data-line');
      if (placeLine !== null) note.places.push(formPlaceKey(part, tick, placeLine, attribute(line, 'data-column')));
      const lengthLine = attribute(line, 'data-length-line');
      if (lengthLine !== null) {
        note.places.push(formPlaceKey(part, tick, lengthLine, attribute(line, 'data-length-column')));
      }
      notes.push(note);
      firstPieces.set(key, note);
    }
    shapeNotes[i] = note;
  });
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
  // Each line of the text by its key: "PART/LINE" in a piece, "PART.TEXT/LINE"
  // in a text of a part's form, "LINE" else.
  const boxes = new Map();
  for (const l of document.querySelectorAll('#source .l[data-line]')) {
    const partText = l.closest('.part-text');
    const formText = l.closest('.form-text');
    const text = formText ? '.' + formText.dataset.text : '';
    boxes.set((partText ? partText.dataset.part + text + '/' : '') + l.dataset.line, l.querySelector('.t'));
  }
  const markLine = (lineKey, columnSet) => {
    const slash = lineKey.indexOf('/');
    const prefix = lineKey.slice(0, slash + 1);
    const line = Number(lineKey.slice(slash + 1));
    const box = boxes.get(lineKey);
    if (!box) return;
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
      span.dataset.place = prefix + line + ':' + column;
      span.textContent = chars.slice(from, to).join('');
      parts.append(span);
      elements.set(span.dataset.place, span);
      at = to;
    });
    if (at < chars.length) parts.append(chars.slice(at).join(''));
    box.replaceChildren(parts);
  };
  // The first lines at once, the rest a slice at a time once the page shows.
  const unmarked = [...columnsByLine];
  const markSome = (count) => {
    for (const [line, columnSet] of unmarked.splice(0, count)) markLine(line, columnSet);
    if (unmarked.length > 0) setTimeout(() => markSome(500), 0);
  };
  markSome(400);
  // Each place's times, in order: an element of a section's text plays once
  // a pass.
  const playedAt = new Map();
  for (const n of notes) {
    for (const p of n.places) {
      if (!playedAt.has(p)) playedAt.set(p, []);
      const times = playedAt.get(p);
      if (times[times.length - 1] !== n.start) times.push(n.start);
    }
  }
  // Where a click on an element of the text plays from: its first time; in
  // a part's form, its time in the turn playing now, else its next time
  // after now, else its first.
  const clickedAt = (place) => {
    const times = playedAt.get(place);
    const part = Number(place.slice(0, place.indexOf('.')));
    if (!place.includes('.') || !forms.has(part) || forms.get(part).turns.length === 0) return times[0];
    const now = position();
    const turns = forms.get(part).turns;
    const k = turnAt(part, tickOfMs(now));
    const from = msOfTick(turns[k].tick);
    const to = k + 1 < turns.length ? msOfTick(turns[k + 1].tick) : Infinity;
    return times.find((t) => t >= from && t < to) ?? times.find((t) => t >= now) ?? times[0];
  };
  // The section playing in each part's form and its pass, beside its text.
  const ordinal = (n) => {
    const teens = n % 100 >= 11 && n % 100 <= 13;
    return n + (teens ? 'th' : ['th', 'st', 'nd', 'rd'][n % 10] || 'th');
  };
  const showTurns = (ms) => {
    const tick = tickOfMs(ms);
    for (const [part, form] of forms) {
      if (form.turns.length === 0 || !form.shown) continue;
      const k = turnAt(part, tick);
      if (k === form.now) continue;
      form.now = k;
      const turn = form.turns[k];
      form.shown.textContent = turn.section + (turn.times > 1 ? ', ' + ordinal(turn.pass) + ' time' : '');
      form.shown.dataset.pass = String(turn.pass);
    }
  };

  // The roll is drawn in bands of its height as the view comes near them:
  // a shape goes into the band where it starts, and the band above the
  // view is drawn too, for the shapes that reach down from it. A short
  // roll is drawn whole at once.
  const lineHeight = frames.length > 1 ? frames[1].y - frames[0].y : Number(svg.getAttribute('height')) || 1;
  const band = Math.max(1000, lineHeight);
  const bands = [];
  shapes.forEach((line, i) => {
    const top = number(line, 'y') || number(line, 'y1') || number(line, 'cy') || 0;
    const k = shapes.length < 20000 ? 0 : Math.max(0, Math.floor(top / band));
    (bands[k] || (bands[k] = [])).push(i);
  });
  const playhead = document.createElementNS(NS, 'line');
  playhead.id = 'playhead';
  const drawBand = (k) => {
    const made = document.createElementNS(NS, 'svg');
    made.innerHTML = (k === 0 ? head : '') + bands[k].map((i) => shapes[i]).join('\n');
    const elements = [...made.children];
    let e = k === 0 ? elements.length - bands[k].length : 0;
    for (const i of bands[k]) {
      const note = shapeNotes[i];
      const shape = elements[e++];
      if (note && shape) { note.shapes.push(shape); byShape.set(shape, note); }
    }
    svg.append(...made.childNodes);
    bands[k] = null;
  };
  const rollPane = document.getElementById('roll');
  const drawRoll = () => {
    const scale = svg.getBoundingClientRect().height / (Number(svg.getAttribute('height')) || 1) || 1;
    const from = Math.floor(rollPane.scrollTop / scale / band) - 1;
    const to = Math.floor((rollPane.scrollTop + rollPane.clientHeight) / scale / band);
    let drew = false;
    if (bands[0]) { drawBand(0); drew = true; }
    for (let k = Math.max(0, from); k <= to && k < bands.length; ++k) {
      if (bands[k]) { drawBand(k); drew = true; }
    }
    if (drew) svg.append(playhead);
  };
  picture.replaceWith(svg);
  drawRoll();
  rollPane.addEventListener('scroll', drawRoll, { passive: true });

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
    showTurns(ms);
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
    if (span && playedAt.has(span.dataset.place)) play(clickedAt(span.dataset.place));
  });
  showPartTexts();
  markReports();
  show(0);
  // For the page's tests: `startedFrom` is where the last play began.
  window.nuvorPage = {
    position, duration, playing: () => playing, play, pause, seek, startedFrom: () => offset,
    notes: notes.length,
  };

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
      const text = item.closest('.form-text') || item.closest('.part-text') || document.getElementById('source');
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
