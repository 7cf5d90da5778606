// The edit-and-hear loop timed in headless chromium over loopback: nvs2mid
// --live serves PIECE; each round saves it with one note changed (in the
// middle of the piece, then back) and measures, on one clock, from the
// moment the saved file is complete to the page showing the new version
// (painted: the first frame after it took the music),
// and, with "Play from the edit", to the changed note's tone being started.
// The tones are those the page reports starting (window.nuvorLive.tones:
// when each was asked for and when it is heard), through the SoundFont
// once it is loaded. At the end, the server's memory after 10 and after
// all the saves. Each figure is printed beside its target ("-": none).
//   node live_latency.mjs NVS2MID PIECE ROUNDS SAVES_FOR_MEMORY SHOWN_MEDIAN SHOWN_P95 TONE_MEDIAN
import {spawn} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {basename, dirname} from 'node:path';

import {chromiumOrSkip, launch} from '../tests/browser/browser.mjs';

const [nvs2mid, piece, roundsText, savesText, ...targets] = process.argv.slice(2);
const [shownTarget, shownP95Target, toneTarget] = targets.map((t) => t || '-');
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
  await tab.goto(url, {waitUntil: 'load', timeout: 120000});
  await tab.waitForFunction(() => window.nuvorLive && window.nuvorLive.versions > 0, {timeout: 60000});
  // The SoundFont is loaded when the music first plays: once, before timing.
  await tab.evaluate(() => window.nuvorPage.play(0));
  await tab.waitForFunction(() => !/loading|loaded when/.test(window.nuvorLive.sound()),
                            {timeout: 120000, polling: 200});
  await tab.evaluate(() => window.nuvorPage.pause());
  const sound = await tab.evaluate(() => window.nuvorLive.sound());
  const shown = [];
  const received = [];
  const sounded = [];
  const spent = [];  // where the page's time went, for each save
  for (let round = 0; round < rounds; ++round) {
    const fromEdit = round % 2 === 1;
    await tab.evaluate((on) => { document.getElementById('from-edit').checked = on; }, fromEdit);
    if (fromEdit) await tab.evaluate(() => window.nuvorPage.play(0));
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
        (window.nuvorLive.tones.find(([at]) => at >= window.nuvorLive.receivedAt) || [0, 0])[1]);
      if (started > 0) sounded.push(started - saved);
      await tab.evaluate(() => window.nuvorPage.pause());
    }
    await sleep(100);
  }
  const notes = await tab.evaluate(() => window.nuvorPage.notes);
  const med = (v) => percentile(v, 0.5).toFixed(1);
  console.log(`${basename(piece)} (${notes} notes; ${sound}):\n` +
              `  save to page shown: median ${med(shown)} ms (target ${shownTarget}), 95th percentile ` +
              `${percentile(shown, 0.95).toFixed(1)} ms (target ${shownP95Target}); ${shown.length} saves, ` +
              `the new version reached the page after ${med(received)} ms at the median\n` +
              `  save to the edit's first tone heard: median ${sounded.length ? med(sounded) : '-'} ms ` +
              `(target ${toneTarget})`);
  const part = (key) => med(spent.map((each) => each[key] || 0));
  console.log(`  in the page, at the median: parse ${part('parsed')} ms, notes ` +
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
    console.log(`  server memory after 10 saves ${ten} KiB, after ${saves} ` +
                `${last} KiB (growth ${last - ten} KiB; target at most 1024)`);
  }
} finally {
  writeFileSync(piece, original, 'latin1');
  await browser.close();
  server.kill('SIGTERM');
}
