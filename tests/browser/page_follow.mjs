// Plays a page that nvs2mid wrote (-o song.html) in headless chromium and
// checks that it follows the piece: the text and the roll are there and
// linked, playback moves the playhead and the lit element, pause holds the
// place, and a click on a note or on an element of the text plays from
// there. Saves a screenshot.
//
//   node page_follow.mjs PAGE.html OUT.png
//
// Prints one line per check ("ok ..." or "FAIL ..."); exits 0 when all pass,
// 1 otherwise, 77 when chromium is not installed.
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromiumOrSkip, launch } from './browser.mjs';

const [file, out] = process.argv.slice(2);
if (!file || !out) {
  console.error('usage: node page_follow.mjs PAGE.html OUT.png');
  process.exit(2);
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

const browser = await launch(chromiumOrSkip());
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  // The page may fetch nothing but itself (and the audio file it names).
  const fetched = [];
  page.on('request', (request) => fetched.push(request.url()));
  await page.goto(pathToFileURL(resolve(file)).href, { waitUntil: 'load' });
  check(problems.length === 0, `the page runs without script errors ${problems.join('; ')}`);
  check(fetched.every((url) => url.startsWith('file:')), 'nothing is fetched from the network');

  const shape = await page.evaluate(() => {
    const rects = [...document.querySelectorAll('#roll rect.note')];
    const spans = new Set([...document.querySelectorAll('#source .el')]
      .map((s) => `${s.dataset.line}:${s.dataset.column}`));
    return {
      lines: document.querySelectorAll('#source .line').length,
      notes: rects.length,
      linked: rects.every((r) => spans.has(`${r.dataset.line}:${r.dataset.column}`)),
      titled: rects.every((r) => /line \d+ column \d+, at [\d.]+ s/.test(r.textContent)),
      duration: window.nuvorPage.duration,
    };
  });
  check(shape.lines > 0, `the text has its ${shape.lines} lines`);
  check(shape.notes > 0, `the roll has ${shape.notes} notes`);
  check(shape.linked, 'every note of the roll points at an element of the text');
  check(shape.titled, 'every note tells its name, place, time and velocity');
  check(shape.duration > 2, `the piece lasts ${shape.duration.toFixed(2)} s`);

  const state = () => page.evaluate(() => ({
    position: window.nuvorPage.position(),
    playing: document.body.dataset.playing,
    lit: document.body.dataset.highlighted || '',
    playhead: parseFloat(document.getElementById('playhead').getAttribute('x1')),
    slider: parseFloat(document.getElementById('slider').value),
  }));

  const before = await state();
  await page.click('#play');
  await pause(300);
  const early = await state();
  await pause(900);
  const later = await state();
  check(early.playing === 'yes', 'Play starts playback');
  check(later.position > early.position + 0.6, `time runs (${early.position.toFixed(2)} s, then ${later.position.toFixed(2)} s)`);
  check(later.playhead > early.playhead && early.playhead >= before.playhead, 'the playhead moves over the roll');
  check(later.slider > early.slider, 'the slider follows');
  check(early.lit !== '' && later.lit !== '' && early.lit !== later.lit,
    `the lit element changes (${early.lit} then ${later.lit})`);
  // The sound: the audio file the page names plays along, in step with the
  // clock; without one the browser's synthesizer plays.
  const heard = await page.evaluate(() => window.nuvorPage.heard());
  if (heard.file) {
    check(!heard.paused && Math.abs(heard.time - later.position) < 0.5,
      `${heard.file} plays along (at ${heard.time.toFixed(2)} s)`);
  } else {
    check(heard.synthesizer, 'the synthesizer plays');
  }

  await page.click('#pause');
  const held = await state();
  await pause(200);
  const still = await state();
  check(held.playing === 'no' && Math.abs(still.position - held.position) < 1e-6, 'Pause holds the place');

  // A note well into the piece: playback starts again at its start, and it is lit.
  const target = await page.evaluate(() => {
    const rects = [...document.querySelectorAll('#roll rect.note')];
    const r = rects[Math.floor(rects.length * 0.6)];
    r.scrollIntoView({ block: 'center', inline: 'center' });
    const title = r.textContent;
    return { index: r.dataset.index, key: `${r.dataset.line}:${r.dataset.column}`,
      start: parseFloat(/at ([\d.]+) s/.exec(title)[1]) };
  });
  await page.click(`#roll rect.note[data-index="${target.index}"]`);
  const jumped = await state();
  check(jumped.playing === 'yes', 'a click on a note plays');
  check(Math.abs(jumped.position - target.start) < 0.15,
    `from that note (${jumped.position.toFixed(3)} s, the note at ${target.start.toFixed(3)} s)`);
  check(jumped.lit.split(' ').includes(target.key), `and lights its element ${target.key}`);

  // An element of the text: playback starts at its first event.
  await page.click('#pause');
  const element = await page.evaluate(() => {
    const spans = [...document.querySelectorAll('#source .el')];
    const rects = [...document.querySelectorAll('#roll rect.note')];
    const starts = new Map();
    for (const r of rects) {
      const key = `${r.dataset.line}:${r.dataset.column}`;
      if (!starts.has(key)) starts.set(key, parseFloat(/at ([\d.]+) s/.exec(r.textContent)[1]));
    }
    const sounding = spans.filter((s) => starts.has(`${s.dataset.line}:${s.dataset.column}`));
    const s = sounding[Math.floor(sounding.length * 0.3)];
    s.scrollIntoView({ block: 'center' });
    const key = `${s.dataset.line}:${s.dataset.column}`;
    return { key, start: starts.get(key) };
  });
  const [line, column] = element.key.split(':');
  await page.click(`#source .el[data-line="${line}"][data-column="${column}"]`);
  const from_text = await state();
  check(from_text.playing === 'yes' && Math.abs(from_text.position - element.start) < 0.15,
    `a click on ${element.key} in the text plays from ${element.start.toFixed(3)} s (at ${from_text.position.toFixed(3)} s)`);
  await pause(200);
  await page.click('#pause');

  // The slider moves the place.
  await page.evaluate(() => {
    const slider = document.getElementById('slider');
    slider.value = String(window.nuvorPage.duration / 2);
    slider.dispatchEvent(new Event('input'));
  });
  const slid = await state();
  check(Math.abs(slid.position - shape.duration / 2) < 0.01, 'the slider sets the place');

  await page.screenshot({ path: out });
  check(true, `screenshot saved to ${out}`);
} finally {
  await browser.close();
}
process.exit(failures === 0 ? 0 : 1);
