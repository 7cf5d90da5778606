// The WebAssembly build against the native programs: every source is
// compiled by both, and nuvor's listing and console text and nvs2mid's MIDI
// file, MusicXML score and event list, with nvs2mid's messages, must be the
// same bytes. nuvor runs with the trace off and on (a source name that
// starts with a lower-case d) and the echo off and on (DBG), each under
// several DEV values; nvs2mid under the positive ones.
//
//   node playground/differential.mjs NATIVE_BUILD WASM_DIR SOURCE...
//
// NATIVE_BUILD holds nuvor and nvs2mid, WASM_DIR nuvor.js and nuvor.wasm.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { NuvorSession } from './web/nuvor_api.js';

const [nativeDir, wasmDir, ...sources] = process.argv.slice(2);
if (!nativeDir || !wasmDir || sources.length === 0) {
  console.error('usage: differential.mjs NATIVE_BUILD WASM_DIR SOURCE...');
  process.exit(2);
}
const nuvor = resolve(nativeDir, 'nuvor');
const nvs2mid = resolve(nativeDir, 'nvs2mid');
const require = createRequire(import.meta.url);
const createNuvor = require(resolve(wasmDir, 'nuvor.js'));
const module = await createNuvor({ wasmBinary: readFileSync(resolve(wasmDir, 'nuvor.wasm')) });
const session = new NuvorSession(module);

// DEV as the programs read it, and the ticks per whole note it gives
// (unset: 192). nvs2mid refuses what is not positive.
const devValues = [[undefined, 192], ['96', 96], ['97', 97], ['-48', -48]];
const formats = [['midi', '.mid'], ['musicxml', '.musicxml'], ['json', '.json']];

const work = mkdtempSync(join(tmpdir(), 'nuvor-differential-'));
let runs = 0;
const differences = [];

function run(program, args, dev, echo) {
  const env = { ...process.env };
  delete env.DEV;
  delete env.DBG;
  if (dev !== undefined) env.DEV = dev;
  if (echo) env.DBG = '';
  const result = spawnSync(program, args, { cwd: work, env, encoding: 'buffer', timeout: 60000, maxBuffer: 1 << 30 });
  if (result.error) throw new Error(`${program} ${args.join(' ')}: ${result.error.message}`);
  return result;
}

function same(what, native, wasm) {
  ++runs;
  if (Buffer.compare(Buffer.from(native), Buffer.from(wasm)) === 0) return;
  let at = 0;
  while (at < native.length && at < wasm.length && native[at] === wasm[at]) ++at;
  differences.push(`${what}: differ from byte ${at} (native ${native.length} bytes, wasm ${wasm.length})`);
}

try {
  for (const source of sources) {
    const text = readFileSync(source);
    session.setText('source', text);
    for (const [dev, ticks] of devValues) {
      for (const name of ['p', 'dp']) {
        for (const echo of [false, true]) {
          writeFileSync(join(work, `${name}.NVS`), text);
          rmSync(join(work, `${name}.NVD`), { force: true });
          const native = run(nuvor, [name], dev, echo);
          const listing = existsSync(join(work, `${name}.NVD`)) ? readFileSync(join(work, `${name}.NVD`)) : Buffer.alloc(0);
          session.nuvor(ticks, name === 'dp', echo);
          const label = `${source} (nuvor ${name}, DEV ${dev ?? 'unset'}, echo ${echo ? 'on' : 'off'})`;
          same(`${label} listing`, listing, session.bytes('listing'));
          same(`${label} console`, native.stdout, session.bytes('console'));
        }
      }
      if (ticks <= 0) continue;
      writeFileSync(join(work, 'p.NVS'), text);
      session.setText('sourceName', 'p.NVS');
      for (const [format, extension] of formats) {
        const output = `p${extension}`;
        rmSync(join(work, output), { force: true });
        const native = run(nvs2mid, ['-q', 'p', '-o', output], dev, false);
        const file = existsSync(join(work, output)) ? readFileSync(join(work, output)) : Buffer.alloc(0);
        session.setText('outputName', output);
        session.nvs2mid(ticks, format);
        const label = `${source} (nvs2mid -o ${output}, DEV ${dev ?? 'unset'})`;
        same(`${label} file`, file, session.bytes('file'));
        same(`${label} messages`, native.stderr, session.bytes('messages'));
      }
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
for (const d of differences.slice(0, 20)) console.error('differs: ' + d);
console.log(`differential: ${sources.length} sources, ${runs} outputs compared, ${differences.length} differ`);
process.exit(differences.length === 0 ? 0 : 1);
