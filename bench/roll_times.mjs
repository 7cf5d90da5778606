// Times headless chromium on piano-roll pictures: for each file, from
// opening it to its second painted frame, in a browser already running
// ("warm") and in one started for it alone ("cold", start-up included, as
// a user opening the file meets it).
//
//   node bench/roll_times.mjs [--within SECONDS] LABEL FILE...
//
// Prints one line: the label, the number of pictures, the largest, and the
// slowest and mean warm and cold times; with --within, a second line says
// whether the slowest cold time is within SECONDS.
import { statSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromiumOrSkip, launch, openPainted } from '../tests/browser/browser.mjs';

const args = process.argv.slice(2);
const within = args[0] === '--within' ? Number(args.splice(0, 2)[1]) : null;
const [label, ...files] = args;
const chromium = chromiumOrSkip();
const url = (f) => pathToFileURL(resolve(f)).href;
// A picture as wide as the roll and a screen high, as a desktop shows it.
const viewport = { width: 1700, height: 1000, timeout: 300000 };

const warm = [];
const browser = await launch(chromium);
for (const f of files) {
  const { page, ms } = await openPainted(browser, url(f), viewport);
  warm.push(ms);
  await page.close();
}
await browser.close();

const cold = [];
for (const f of files) {
  const started = performance.now();
  const b = await launch(chromium);
  await openPainted(b, url(f), viewport);
  cold.push(performance.now() - started);
  await b.close();
}

const s = (ms) => (ms / 1000).toFixed(2) + ' s';
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
const largest = Math.max(...files.map((f) => statSync(f).size));
console.log(`${label.padEnd(16)} ${String(files.length).padStart(3)} pictures, largest ` +
  `${(largest / 1e6).toFixed(2)} MB; warm slowest ${s(Math.max(...warm))} mean ${s(mean(warm))}; ` +
  `cold slowest ${s(Math.max(...cold))} mean ${s(mean(cold))}`);
if (within !== null) {
  const slowest = Math.max(...cold) / 1000;
  console.log(`  target: ${label} appears within ${within} s of opening it (cold): ` +
    `${slowest.toFixed(2)} s ${slowest <= within ? 'met' : 'NOT MET'}`);
}
