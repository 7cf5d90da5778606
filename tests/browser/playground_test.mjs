// The playground page in chromium, opened from disk as a musician would:
// typing changes the roll and the colours, a mistake is reported at its
// place and cleared when mended, hovering a note tells about it, playing
// marks what sounds, the downloaded MIDI file is nvs2mid's, and nothing is
// fetched from anywhere.
//
//   node tests/browser/playground_test.mjs PAGE NVS2MID
// Exits 0 when every check passes, 1 when one fails, 77 (skip) without
// chromium.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromiumOrSkip, launch } from './browser.mjs';

const [pageFile, nvs2mid] = process.argv.slice(2);
if (!pageFile || !nvs2mid) {
  console.error('usage: playground_test.mjs PAGE NVS2MID');
  process.exit(2);
}
if (!existsSync(pageFile)) {
  console.log(`SKIP: no playground page at ${pageFile} (make playground)`);
  process.exit(77);
}
chromiumOrSkip();

const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const work = mkdtempSync(join(tmpdir(), 'nuvor-playground-test-'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Waits, at most `ms`, for `test` (run in the page) to give a true value.
async function until(page, test, ms = 20000, arg) {
  try {
    await page.waitForFunction(test, { timeout: ms, polling: 20 }, arg);
    return true;
  } catch (e) {
    return false;
  }
}

// Waits until `change` (run in the page) has changed the text and the
// page has compiled and drawn it, 15 s at most (a busy machine is slow).
async function changed(page, change, arg) {
  await page.evaluate(`window.redrawsBefore = window.nuvorPlayground.latencies.length`);
  await change(arg);
  await page.evaluate(() => new Promise((done) => {
    const at = performance.now();
    const wait = () => (window.nuvorPlayground.latencies.length > window.redrawsBefore ||
      performance.now() - at > 15000 ? done() : setTimeout(wait, 10));
    wait();
  }));
}
// Replaces the editor's text, then waits until the page has drawn it.
const setText = (page, text) => changed(page, () => page.evaluate((t) => {
  const { view } = window.nuvorPlayground;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: t } });
}, text));
const typeKeys = (page, keys) => changed(page, () => page.keyboard.type(keys));
const pressKey = (page, key) => changed(page, () => page.keyboard.press(key));
const noteMarks = (page) => page.$$eval('.cm-content .tk-note', (all) => all.length);
const rollImage = (page) => page.evaluate(() => window.nuvorPlayground.roll.canvas.toDataURL());

const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective));
  });
  const url = pathToFileURL(resolve(pageFile)).href;
  await page.goto(url, { waitUntil: 'load', timeout: 30000 });
  await page.evaluate(() => window.nuvorPlayground.ready);
  check(errors.length === 0, `no script errors: ${errors.join('; ')}`);

  // Typing a note: one more note in the roll and one more coloured letter.
  await setText(page, 'T120 L4 C D E |\n');
  check(await page.evaluate(() => window.nuvorPlayground.noteCount()) === 3, 'three notes compiled');
  const marksBefore = await noteMarks(page);
  const rollBefore = await rollImage(page);
  await page.evaluate(() => window.nuvorPlayground.view.dispatch({ selection: { anchor: 13 } }));
  await page.focus('.cm-content');
  await typeKeys(page, ' G');
  check(await page.evaluate(() => window.nuvorPlayground.view.state.doc.toString()) === 'T120 L4 C D E G |\n',
    'the typed note is in the text');
  check(await page.evaluate(() => window.nuvorPlayground.noteCount()) === 4, 'typing a note adds it to the piece');
  check(await noteMarks(page) === marksBefore + 1, `the new letter is coloured as a note (${marksBefore} before)`);
  check(await rollImage(page) !== rollBefore, 'the roll is drawn again with the new note');

  // A mistake: the letter H is no note. Its message stands at line 1,
  // column 17, underlined there; mended, both go.
  await typeKeys(page, ' H');
  const message = await page.$eval('#messages li', (li) => ({
    line: li.dataset.line, column: li.dataset.column, text: li.textContent, error: li.classList.contains('error'),
  })).catch(() => null);
  check(message && message.line === '1' && message.column === '17' && message.error,
    `the mistake is reported at 1:17 as an error (${JSON.stringify(message)})`);
  check(message && message.text.includes("the letter H can't stand here"), 'the report is in nvs2mid\'s words');
  const underlined = await page.$$eval('.cm-lintRange-error', (all) => all.map((e) => e.textContent));
  check(underlined.includes('H'), `the letter H is underlined (${JSON.stringify(underlined)})`);
  // A click on the message puts the cursor on the H (offset 16).
  await page.evaluate(() => window.nuvorPlayground.view.dispatch({ selection: { anchor: 0 } }));
  await page.click('#messages li');
  check(await page.evaluate(() => window.nuvorPlayground.view.state.selection.main.head) === 16,
    'a click on the message goes to its place');
  // Back after the H, to take it out again.
  await page.evaluate(() => window.nuvorPlayground.view.dispatch({ selection: { anchor: 18 } }));
  await pressKey(page, 'Backspace');
  await pressKey(page, 'Backspace');
  check(await page.$$eval('#messages li', (all) => all.length) === 0, 'the message clears when mended');
  check(await page.$$eval('.cm-lintRange-error', (all) => all.length) === 0, 'the underline clears when mended');

  // Hover: the E is the third quarter of bar 1 (L4: 48 ticks of 192), one
  // second in at tempo 120, sounding seven eighths of it (gate 7 at start)
  // at the velocity 64 of the start.
  const hoverAt = async (pos) => {
    const box = await page.evaluate((p) => {
      const r = window.nuvorPlayground.view.coordsAtPos(p);
      return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
    }, pos);
    await page.mouse.move(box.x + 40, box.y + 60);
    await sleep(50);
    await page.mouse.move(box.x, box.y);
    if (!(await until(page, () => document.querySelector('.note-tip'), 15000))) return null;
    return page.$eval('.note-tip', (e) => e.textContent);
  };
  const tip = await hoverAt(12);
  check(tip === 'E4 · MIDI 64 · bar 1, beat 3 · at 0:01.000 · length 48 ticks (quarter) · velocity 64 · gate 42 ticks',
    `hovering E tells about it (${tip})`);
  // In a key of one flat the B sounds as B flat and is named so.
  await page.mouse.move(5, 5);
  await setText(page, ':-1: B |\n');
  const flat = await hoverAt(5);
  check(flat && flat.startsWith('Bb4 · MIDI 70 '), `the key spells B as Bb4 (${flat})`);

  // Playing marks the sounding element and moves the playhead.
  await setText(page, 'T240 C D E F G A B >C |\n');
  await page.click('#play');
  check(await until(page, () => document.querySelector('.cm-content .sounding'), 20000),
    'a sounding element is marked while playing');
  check(await until(page, () => window.nuvorPlayground.position() > 200, 20000), 'the player moves on');
  await page.click('#stop');
  // From the cursor on the G (offset 13): the fifth note, after four
  // eighths of an eighth of a second each at tempo 240.
  await page.evaluate(() => window.nuvorPlayground.view.dispatch({ selection: { anchor: 13 } }));
  await page.click('#play-cursor');
  const from = await page.evaluate(() => window.nuvorPlayground.position());
  await page.click('#stop');
  check(from >= 500 && from < 700, `play from the cursor starts at the G (${from} ms)`);

  // The downloaded MIDI file is nvs2mid's own.
  const source = 'T100 :3/4: V12 (C E G)4 D8. E16 F4 |\n"a text" R2. |\n';
  await setText(page, source);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: work });
  await page.click('#save-midi');
  let downloaded = null;
  for (let tries = 0; tries < 100 && !downloaded; ++tries) {
    await sleep(50);
    if (readdirSync(work).includes('song.mid')) downloaded = readFileSync(join(work, 'song.mid'));
  }
  writeFileSync(join(work, 'native.NVS'), source);
  execFileSync(nvs2mid, ['-q', join(work, 'native.NVS'), '-o', join(work, 'native.mid')], { env: { PATH: process.env.PATH } });
  const native = readFileSync(join(work, 'native.mid'));
  check(downloaded && Buffer.compare(downloaded, native) === 0,
    `the downloaded MIDI file equals nvs2mid's (${downloaded ? downloaded.length : 'none'} and ${native.length} bytes)`);

  // Nothing fetched: the requests were the page itself, its worker's own
  // text (blob:) and the editor's inline pictures (data:); the page's rule
  // refuses any connection, and does so.
  const csp = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
  check(/default-src 'none'/.test(csp) && /connect-src 'none'/.test(csp) && !/https?:/.test(csp),
    `the content-security rule allows no network (${csp})`);
  const refused = await page.evaluate(() => fetch('http://127.0.0.1:9/').then(() => false, () => true));
  check(refused && (await page.evaluate(() => window.violations)).includes('connect-src'),
    'a fetch is refused by the rule');
  const foreign = requests.filter((r) => r !== url && !r.startsWith('blob:') && !r.startsWith('data:') &&
    !r.startsWith('http://127.0.0.1:9/'));
  check(foreign.length === 0, `no request but the page's own (${foreign.join(', ')})`);
  check(url.startsWith('file://'), 'the page was opened from file://');
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
for (const f of failures) console.log('FAILED: ' + f);
console.log(`playground: ${failures.length === 0 ? 'every check passed' : failures.length + ' failed'}`);
process.exit(failures.length === 0 ? 0 : 1);
