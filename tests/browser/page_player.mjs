// Plays the pages nvs2mid writes in headless chromium, as a listener would:
// starts playback, watches the playhead and the marked elements, clicks a
// note of the roll and an element of the text, and saves a screenshot.
//
//   node page_player.mjs OUT_DIR PAGE.html...
//
// Prints, per page, lines of "NAME KEY VALUE..." for the test to check:
//   notes N                  note shapes in the roll, elements in the text
//   elements N
//   requests N               loads from anywhere but the page's own folder
//   playhead X0 X1           its x before playing and after a while
//   position MS              the page's position after that while
//   marks A|B|...            the distinct sets of marked elements seen
//   note_click EXPECTED GOT  the clicked note's time (from its title) and
//                            the position just after the click
//   text_click EXPECTED GOT  the same for an element of the text, clicked
//                            after pausing
// Exits 77 when chromium is not installed.
import {basename, join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

import {chromiumOrSkip, launch} from './browser.mjs';

const [outDir, ...pages] = process.argv.slice(2);
if (!outDir || pages.length === 0) {
  console.error('usage: node page_player.mjs OUT_DIR PAGE.html...');
  process.exit(2);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// "G4 velocity 96 at 0:01.154, ..." -> 1154
const msOfTitle = (title) => {
  const m = / at (?:(\d+):)?(\d+):(\d+)\.(\d{3})/.exec(title);
  return ((Number(m[1] || 0) * 60 + Number(m[2])) * 60 + Number(m[3])) * 1000 + Number(m[4]);
};

const position = (tab) => tab.evaluate(() => Math.round(window.nuvorPage.position()));

const browser = await launch(chromiumOrSkip());
try {
  for (const file of pages) {
    const name = basename(file, '.html');
    const out = (...words) => console.log([name, ...words].join(' '));
    const url = pathToFileURL(resolve(file)).href;
    const tab = await browser.newPage();
    let requests = 0;
    // The page itself and a sound file beside it are its own; anything else
    // comes from outside.
    const folder = url.slice(0, url.lastIndexOf('/') + 1);
    tab.on('request', (request) => {
      const asked = request.url();
      const beside = asked.startsWith(folder) && !asked.slice(folder.length).includes('/');
      if (asked !== url && !beside) ++requests;
    });
    await tab.setViewport({width: 1400, height: 800, deviceScaleFactor: 1});
    await tab.goto(url, {waitUntil: 'load', timeout: 60000});

    const marks = () => tab.evaluate(
        () => [...document.querySelectorAll('.el.now')].map((e) => e.dataset.place).join(','));
    const playheadX = () =>
        tab.evaluate(() => Number(document.getElementById('playhead').getAttribute('x1')));
    // Every note shape: its place and its time as its title says.
    const notes = (await tab.evaluate(
                       () => [...document.querySelectorAll('#roll rect.note')].map(
                           (r) =>
                               [r.dataset.line + ':' + r.dataset.column,
                                r.querySelector('title').textContent])))
                      .map(([place, title]) => ({place, ms: msOfTitle(title)}));
    out('notes', notes.length);
    out('elements', await tab.evaluate(() => document.querySelectorAll('#source .el').length));

    const x0 = await playheadX();
    const seen = [await marks()];
    await tab.click('#play');
    for (let i = 0; i < 12; ++i) {
      await sleep(100);
      const now = await marks();
      if (now !== seen[seen.length - 1]) seen.push(now);
    }
    out('playhead', x0, await playheadX());
    out('position', await position(tab));
    out('marks', seen.map((s) => s || '-').join('|'));

    // A note in the middle of the piece, then the element of another.
    const shapes = await tab.$$('#roll rect.note');
    const middle = Math.floor(shapes.length / 2);
    await shapes[middle].click();
    out('note_click', notes[middle].ms, await position(tab));
    await tab.click('#pause');
    const place = notes[Math.floor(notes.length / 3)].place;
    const first = Math.min(...notes.filter((n) => n.place === place).map((n) => n.ms));
    await tab.click(`#source .el[data-place="${place}"]`);
    out('text_click', first, await position(tab));

    await sleep(300);
    await tab.screenshot({path: join(outDir, name + '.png')});
    out('requests', requests);
    await tab.close();
  }
} finally {
  await browser.close();
}
