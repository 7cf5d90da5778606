// The playground page's figures in headless chromium, each printed beside
// its target: the page's size after gzip -9 (without a SoundFont), the time
// from a keystroke to the frame with the roll and the messages redrawn for
// a source of 10 thousand notes (median), the same keystrokes in a source of
// 100 thousand notes (the text must still follow the keys at once), and the
// time from opening the page to the first sound after pressing play.
//
//   node bench/playground.mjs PAGE SOURCE_10K SOURCE_100K
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from '../tests/browser/browser.mjs';

const [pageFile, source10k, source100k] = process.argv.slice(2);
const url = pathToFileURL(resolve(pageFile)).href;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const line = (what, measured, target, ok) =>
  console.log(`${what.padEnd(52)} ${measured.padStart(12)}   target ${target.padEnd(10)} ${ok ? 'met' : 'NOT MET'}`);

const gz = gzipSync(readFileSync(pageFile), { level: 9 }).length;
line('page size after gzip -9', `${(gz / 1e6).toFixed(3)} MB`, '<= 1 MB', gz <= 1e6);

async function openPage(browser) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error: ' + e.message));
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(url, { waitUntil: 'load', timeout: 30000 });
  await page.evaluate(() => window.nuvorPlayground.ready);
  return page;
}

// Types `keys` keystrokes at the end of the first line, `gap` ms apart, and
// gives the latencies the page measured and the times from each key's
// event to the next frame (how soon the text itself follows).
async function typeInto(page, text, keys, gap) {
  await page.evaluate((t) => new Promise((done) => {
    const { view, latencies } = window.nuvorPlayground;
    const n = latencies.length;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: t }, selection: { anchor: 0 } });
    const wait = () => (latencies.length > n ? done() : setTimeout(wait, 10));
    wait();
  }), text);
  await page.focus('.cm-content');
  await page.evaluate(() => {
    window.frameDelays = [];
    window.addEventListener('keydown', (event) => {
      const at = event.timeStamp;
      requestAnimationFrame(() => window.frameDelays.push(performance.now() - at));
    }, { capture: true });
  });
  const before = await page.evaluate(() => window.nuvorPlayground.latencies.length);
  for (let k = 0; k < keys; ++k) {
    await page.keyboard.type(k % 2 === 0 ? 'C' : ' ');
    await sleep(gap);
  }
  await sleep(1500);
  return page.evaluate((n) => ({
    redraws: window.nuvorPlayground.latencies.slice(n), frames: window.frameDelays,
  }), before);
}

const browser = await launch();
try {
  const page = await openPage(browser);
  const small = await typeInto(page, readFileSync(source10k, 'utf8'), 41, 120);
  const m10 = median(small.redraws);
  line('keystroke to roll and messages redrawn, 10k notes', `${m10.toFixed(1)} ms`, '<= 16 ms', m10 <= 16);
  const large = await typeInto(page, readFileSync(source100k, 'utf8'), 21, 120);
  const f100 = median(large.frames);
  const m100 = median(large.redraws);
  line('keystroke to its frame while typing, 100k notes', `${f100.toFixed(1)} ms`, '<= 50 ms', f100 <= 50);
  line('keystroke to roll and messages redrawn, 100k notes', `${m100.toFixed(1)} ms`, '(shown)', true);
  await page.close();

  const times = [];
  for (let round = 0; round < 5; ++round) {
    const p = await browser.newPage();
    await p.goto(url, { waitUntil: 'load', timeout: 30000 });
    await p.waitForFunction(() => window.nuvorPlayground && window.nuvorPlayground.noteCount() > 0,
      { timeout: 10000, polling: 5 });
    await p.click('#play');
    await p.waitForFunction(() => window.nuvorPlayground.firstSoundAt() !== null, { timeout: 10000, polling: 5 });
    times.push(await p.evaluate(() => window.nuvorPlayground.firstSoundAt()));
    await p.close();
  }
  const first = median(times);
  line('opening the page to the first sound after play', `${first.toFixed(0)} ms`, '<= 1000 ms', first <= 1000);
} finally {
  await browser.close();
}
