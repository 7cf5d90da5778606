// Looks at the page of a piece whose part plays a form, in headless
// chromium: moves the page's clock to given times (no waiting in real time)
// and clicks elements of the text, and prints one JSON object per step:
//
//   node page_form.mjs PAGE.html STEP...
//
//   STEP is "MS" (move the clock there) or "MS@PLACE" (move the clock
//   there, then click the text's element data-place=PLACE)
//
//   {"at": MS,
//    "marked": [place, ...],   the text's marked elements, sorted
//    "pass": "A, 2nd time",    what the part on view says is playing
//    "clicked": MS}            with a click: where it then played from
// Exits 77 when chromium is not installed.
import {resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

import {chromiumOrSkip, launch} from './browser.mjs';

const [page, ...steps] = process.argv.slice(2);
if (!page || steps.length === 0) {
  console.error('usage: node page_form.mjs PAGE.html STEP...');
  process.exit(2);
}

const browser = await launch(chromiumOrSkip());
try {
  const tab = await browser.newPage();
  await tab.setViewport({width: 1400, height: 800, deviceScaleFactor: 1});
  await tab.goto(pathToFileURL(resolve(page)).href, {waitUntil: 'load', timeout: 60000});
  for (const step of steps) {
    const [ms, place] = step.split('@');
    const seen = await tab.evaluate((ms, place) => {
      window.nuvorPage.seek(ms);
      const text = document.querySelector('#source .part-text:not([hidden])');
      const seen = {
        at: ms,
        marked: [...document.querySelectorAll('.el.now')].map((e) => e.dataset.place).sort(),
        pass: text && text.querySelector('.pass') ? text.querySelector('.pass').textContent : null,
      };
      if (place !== undefined) {
        const element = document.querySelector('.el[data-place="' + place + '"]');
        if (element) {
          element.click();
          seen.clicked = Math.round(window.nuvorPage.startedFrom());
          window.nuvorPage.pause();
        }
      }
      return seen;
    }, Number(ms), place);
    console.log(JSON.stringify(seen));
  }
  await tab.close();
} finally {
  await browser.close();
}
