import { launch, openPainted } from './browser.mjs';
const b = await launch();
const t = performance.now();
try {
  const { ms } = await openPainted(b, 'file://' + process.argv[2], { width: 1700, height: 1000, timeout: 240000 });
  console.log('warm', (ms / 1000).toFixed(2), 's');
} catch (e) { console.log('failed after', ((performance.now() - t) / 1000).toFixed(1), 's:', e.message); }
await b.close();
