// Shows a picture or a page in headless chromium, takes a screenshot and
// reports what the browser laid out, for the tests to check by pixel.
//
//   node screenshot.mjs FILE OUT.png [WIDTHxHEIGHT]
//
// The viewport is WIDTHxHEIGHT (default 1280x800) at one device pixel per
// CSS pixel; the screenshot covers the whole document, at its laid-out size. Prints, one a line:
//   ms N                  from opening the file to its second painted frame
//   size W H              the document's laid-out width and height
//   text PX X Y W H CLASS TEXT   each text element: computed font size and
//                         its box on screen (rounded), its class, its text
// Exits 77 when chromium is not installed.
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromiumOrSkip, launch, openPainted } from './browser.mjs';

const [file, out, viewport = '1280x800'] = process.argv.slice(2);
if (!file || !out) {
  console.error('usage: node screenshot.mjs FILE OUT.png [WIDTHxHEIGHT]');
  process.exit(2);
}
const [width, height] = viewport.split('x').map(Number);
const browser = await launch(chromiumOrSkip());
try {
  const { page, ms } = await openPainted(browser, pathToFileURL(resolve(file)).href, { width, height });
  const laid = await page.evaluate(() => {
    const root = document.documentElement;
    const box = root.getBoundingClientRect();
    const texts = [...document.querySelectorAll('text')].map((t) => {
      const r = t.getBoundingClientRect();
      return [parseFloat(getComputedStyle(t).fontSize), r.x, r.y, r.width, r.height,
        t.getAttribute('class') || '-', t.textContent.replace(/\s+/g, ' ')];
    });
    return { width: box.width, height: box.height, texts };
  });
  await page.screenshot({
    path: out, captureBeyondViewport: true,
    clip: { x: 0, y: 0, width: Math.ceil(laid.width), height: Math.ceil(laid.height) },
  });
  const lines = [`ms ${Math.round(ms)}`, `size ${Math.round(laid.width)} ${Math.round(laid.height)}`];
  for (const [px, x, y, w, h, cls, text] of laid.texts) {
    lines.push(`text ${px} ${Math.round(x)} ${Math.round(y)} ${Math.round(w)} ${Math.round(h)} ${cls} ${text}`);
  }
  console.log(lines.join('\n'));
} finally {
  await browser.close();
}
