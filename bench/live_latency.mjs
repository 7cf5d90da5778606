// The edit-and-hear loop timed in headless chromium over loopback: nvs2mid
// --live serves PIECE; each round saves it with one note changed (in the
// middle of the piece, then back) and measures, on one clock, from the
// moment the saved file is complete to the page showing the new version
// (painted: the first frame after it took the music),
// and, with "Play from the edit", to the changed note's tone being started.
// At the end, the server's memory after 10 and after all the saves.
//   node live_latency.mjs NVS2MID PIECE ROUNDS SAVES_FOR_MEMORY
import {spawn} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {basename, dirname} from 'node:path';

import {chromiumOrSkip, launch} from '../tests/browser/browser.mjs';

const [nvs2mid, piece, roundsText, savesText] = process.argv.slice(2);
const rounds = Number(roundsText);
const saves = Number(savesText);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const now = () => performance.timeOrigin + performance.now();
const original = readFileSync(piece, 'latin1');
// The first plain C of the second half becomes a D, and back.
const at = original.indexOf('C', Math.floor(original.length / 2));
const edited = original.slice(0, at) + 'D' + original.slice(at + 1);

const server = spawn(nvs2mid, ['--live', basename(piece)], {cwd: dirname(piece), stdio: ['ignore', 'ignore', 'pipe']});
process.on('exit', () => server.kill('SIGKILL'));
let said = '';
server.stderr.on('data', (chunk) => { said += chunk; });
for (let i = 0; i < 600 && !/live: http/.test(said); ++i) await sleep(50);
const url = /live: (http:\/\/127\.0\.0\.1:\d+\/)/.exec(said)[1];
const rss = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${server.pid}/status`, 'utf8'))[1]);

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
};
const browser = await launch(chromiumOrSkip());
try {
  const tab = await browser.newPage();
  await tab.evaluateOnNewDocument(() => {
    window.toneStarts = [];
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (when) {
      // When the tone is heard, on the page's clock.
      const ahead = (when - this.context.currentTime) * 1000;
      const at = performance.timeOrigin + performance.now();
      window.toneStarts.push([at, at + Math.max(0, ahead)]);
      return start.call(this, when);
    };
  });
  await tab.goto(url, {waitUntil: 'load', timeout: 120000});
  await tab.waitForFunction(() => window.nuvorLive && window.nuvorLive.versions > 0, {timeout: 60000});
  const shown = [];
  const received = [];
  const sounded = [];
  const spent = [];  // where the page's time went, for each save
  for (let round = 0; round < rounds; ++round) {
    const fromEdit = round % 2 === 1;
    await tab.evaluate((on) => { document.getElementById('from-edit').checked = on; }, fromEdit);
    if (fromEdit) await tab.evaluate(() => { window.toneStarts = []; window.nuvorPage.play(0); });
    const seen = await tab.evaluate(() => window.nuvorLive.versions);
    const text = round % 2 === 0 ? edited : original;
    writeFileSync(piece, text, 'latin1');
    const saved = now();
    await tab.waitForFunction((n) => window.nuvorLive.versions > n, {timeout: 30000, polling: 'raf'}, seen);
    const times = await tab.evaluate(() => [window.nuvorLive.receivedAt, window.nuvorLive.shownAt]);
    spent.push(await tab.evaluate(() => ({parsed: window.nuvorLive.parsed, ...window.nuvorLive.spent})));
    received.push(times[0] - saved);
    shown.push(times[1] - saved);
    if (fromEdit) {
      // The first tone of the new version, from the bar of the edit: the
      // first scheduled once the version arrived.
      const started = await tab.evaluate(() =>
        (window.toneStarts.find(([at]) => at >= window.nuvorLive.receivedAt) || [0, 0])[1]);
      if (started > 0) sounded.push(started - saved);
      await tab.evaluate(() => window.nuvorPage.pause());
    }
    await sleep(100);
  }
  const notes = await tab.evaluate(() => window.nuvorPage.notes);
  const med = (v) => percentile(v, 0.5).toFixed(1);
  console.log(`${basename(piece)} (${notes} notes): save to page shown: median ${med(shown)} ms, ` +
              `95th percentile ${percentile(shown, 0.95).toFixed(1)} ms (${shown.length} saves; ` +
              `the new version reached the page after ${med(received)} ms at the median); ` +
              `save to the edit's first tone: median ${sounded.length ? med(sounded) : '-'} ms`);
  const part = (key) => med(spent.map((each) => each[key] || 0));
  console.log(`${basename(piece)}: in the page, at the median: parse ${part('parsed')} ms, notes ` +
              `${part('notes')} ms, text ${part('text')} ms, places ${part('places')} ms, ` +
              `drawn ${part('drawn')} ms`);
  if (saves > 0) {
    await tab.close();
    let ten = 0;
    for (let i = 1; i <= saves; ++i) {
      writeFileSync(piece, i % 2 ? edited : original, 'latin1');
      await sleep(25);
      if (i === 10) { await sleep(500); ten = rss(); }
    }
    await sleep(1000);
    const last = rss();
    console.log(`${basename(piece)}: server memory after 10 saves ${ten} KiB, after ${saves} ` +
                `${last} KiB (growth ${last - ten} KiB; target at most 1024)`);
  }
} finally {
  writeFileSync(piece, original, 'latin1');
  await browser.close();
  server.kill('SIGTERM');
}
