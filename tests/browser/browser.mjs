// Starts Debian's chromium headless through puppeteer-core, the same way for
// every browser test and measurement of this project.
//
// The browser is found on PATH (chromium, chromium-browser) or named by the
// CHROMIUM setting; each start gets a fresh profile folder, removed when the
// browser closes. The sandbox is turned off only when running as root,
// where chromium refuses to start with it.

import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';
import puppeteer from 'puppeteer-core';

export function findChromium() {
  const named = process.env.CHROMIUM;
  if (named) return existsSync(named) ? named : null;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      if (dir && existsSync(path)) return path;
    }
  }
  return null;
}

export async function launch(executablePath = findChromium()) {
  if (!executablePath) throw new Error('chromium not found (PATH or CHROMIUM)');
  const profile = mkdtempSync(join(tmpdir(), 'nuvor-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, args, headless: true, userDataDir: profile });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try { await close(); } finally { rmSync(profile, { recursive: true, force: true }); }
  };
  return browser;
}

// Opens `url` in a new page of `width` x `height` pixels and waits until it
// has loaded and painted twice (so layout and the first paint are done).
// Returns the page and the milliseconds that took.
export async function openPainted(browser, url, { width = 1280, height = 800, timeout = 60000 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const started = performance.now();
  await page.goto(url, { waitUntil: 'load', timeout });
  await page.evaluate(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(done))));
  return { page, ms: performance.now() - started };
}

// Exits with status 77 (ctest's skip) when no chromium is installed.
export function chromiumOrSkip() {
  const path = findChromium();
  if (!path) {
    console.log('SKIP: chromium is not installed (apt-get install chromium, or set CHROMIUM)');
    process.exit(77);
  }
  return path;
}

