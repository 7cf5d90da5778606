// Looks at what a page shows of a piece's parts and of the compile's
// reports, in headless chromium, and prints one JSON object per page:
//
//   node page_parts.mjs PAGE.html...
//
//   {"page": NAME,
//    "notes": N,                  note shapes in the roll
//    "tabs": ["Melody", ...],     the parts' buttons
//    "shown": [P, ...],           after clicking each button in turn, the
//                                 part whose text is on view (0: none or
//                                 more than one)
//    "marks": {"P": [place, ...]} while it plays: each part's marked
//                                 elements (data-place), and where each
//                                 sits ("misplaced" lists any mark outside
//                                 its own part's text)
//    "misplaced": [...],
//    "visibleMarks": {"P": N}     marks seen in the text on view, with
//                                 part P's button pressed
//    "reports": [{"kind", "line", "column", "text"}],   the list
//    "marked": [{"line", "kind"}],  text lines marked as reported
//    "said": ["^ error: ..."]}      the words under the marked lines
// Exits 77 when chromium is not installed.
import {basename, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

import {chromiumOrSkip, launch} from './browser.mjs';

const pages = process.argv.slice(2);
if (pages.length === 0) {
  console.error('usage: node page_parts.mjs PAGE.html...');
  process.exit(2);
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const browser = await launch(chromiumOrSkip());
try {
  for (const file of pages) {
    const tab = await browser.newPage();
    await tab.setViewport({width: 1400, height: 800, deviceScaleFactor: 1});
    await tab.goto(pathToFileURL(resolve(file)).href, {waitUntil: 'load', timeout: 60000});
    const seen = {page: basename(file, '.html')};
    seen.notes = await tab.evaluate(() => document.querySelectorAll('#roll rect.note').length);
    seen.tabs = await tab.evaluate(
        () => [...document.querySelectorAll('#source .part-tab')].map((b) => b.textContent));
    const shownPart = () => tab.evaluate(() => {
      const shown = [...document.querySelectorAll('#source .part-text')].filter(
          (t) => !t.hidden && t.getBoundingClientRect().height > 0);
      return shown.length === 1 ? Number(shown[0].dataset.part) : 0;
    });
    seen.shown = [];
    seen.visibleMarks = {};
    const buttons = await tab.$$('#source .part-tab');
    for (const button of buttons) {
      await button.click();
      seen.shown.push(await shownPart());
    }

    // Plays a while, gathering the marks of every part.
    seen.marks = {};
    seen.misplaced = [];
    const gather = async (part) => {
      await tab.evaluate(() => window.nuvorPage.play(0));
      for (let i = 0; i < 15; ++i) {
        await sleep(100);
        const now = await tab.evaluate(() => [...document.querySelectorAll('.el.now')].map((e) => {
          const text = e.closest('.part-text');
          return {
            place: e.dataset.place,
            in: text ? Number(text.dataset.part) : 0,
            visible: e.getBoundingClientRect().height > 0,
          };
        }));
        for (const mark of now) {
          const slash = mark.place.indexOf('/');
          const of = slash < 0 ? 0 : Number(mark.place.slice(0, slash));
          (seen.marks[of] ??= []).includes(mark.place) || seen.marks[of].push(mark.place);
          if (of !== mark.in) seen.misplaced.push(mark.place);
          if (part !== undefined && mark.visible) {
            seen.visibleMarks[part] = (seen.visibleMarks[part] || 0) + 1;
          }
        }
      }
      await tab.evaluate(() => window.nuvorPage.pause());
    };
    if (buttons.length === 0) {
      await gather(undefined);
    } else {
      for (let i = 0; i < buttons.length; ++i) {
        await buttons[i].click();
        await gather(i + 1);
      }
    }

    seen.reports = await tab.evaluate(
        () => [...document.querySelectorAll('#source .reports .report')].map((r) => ({
          kind: r.classList.contains('error') ? 'error'
              : r.classList.contains('warning') ? 'warning' : 'note',
          line: Number(r.dataset.line),
          column: Number(r.dataset.column),
          text: r.textContent,
        })));
    seen.marked = await tab.evaluate(
        () => [...document.querySelectorAll('#source .l[data-line]')]
                  .filter((l) => [...l.classList].some((c) => c.startsWith('reported-')))
                  .map((l) => ({
                    line: Number(l.dataset.line),
                    kind: [...l.classList].find((c) => c.startsWith('reported-')).slice(9),
                  })));
    seen.said = await tab.evaluate(
        () => [...document.querySelectorAll('#source .said .t')].map((t) => t.textContent));
    console.log(JSON.stringify(seen));
    await tab.close();
  }
} finally {
  await browser.close();
}
