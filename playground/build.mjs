// Bundles the playground into one page that opens from disk and fetches
// nothing: the editor and the page's script (esbuild, minified), the
// WebAssembly module's JavaScript with its binary inlined as base64 (run in
// the page, and again in a worker made from the page's own text), the
// styles and the examples.
//
//   node playground/build.mjs WASM_DIR OUT.html EXAMPLE.NVS...
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [wasmDir, out, ...exampleFiles] = process.argv.slice(2);
if (!wasmDir || !out) {
  console.error('usage: build.mjs WASM_DIR OUT.html EXAMPLE.NVS...');
  process.exit(2);
}

async function bundle(entry) {
  const result = await build({
    entryPoints: [join(here, 'web', entry)], bundle: true, minify: !process.env.PLAYGROUND_UNMINIFIED, format: 'iife',
    target: 'es2020', write: false, legalComments: 'none', logLevel: 'error',
  });
  return result.outputFiles[0].text;
}

// Text that goes inside a script element must not end it early: "</script"
// and "<!--" are written with an escaped slash or bang, which every place
// they can stand in JavaScript (strings, regular expressions, templates)
// reads as the same characters. The page is checked for them below.
const inScript = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');

const glue = readFileSync(join(wasmDir, 'nuvor.js'), 'utf8');
const wasm = readFileSync(join(wasmDir, 'nuvor.wasm')).toString('base64');
// Run in the page and, with the worker's own script after it, in the worker.
const moduleText = inScript(`${glue}\nvar NUVOR_WASM=${JSON.stringify(wasm)};\n`);
const workerText = inScript(await bundle('worker.js'));
const script = inScript(await bundle('main.js'));
const examples = exampleFiles.map((file) => ({ name: basename(file), text: readFileSync(file, 'utf8') }));
const examplesJson = JSON.stringify(examples).replace(/</g, '\\u003c');
// The page runs only its own two scripts (the content-security rule names
// them by their hashes).
const hashOf = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;

const fills = {
  '@SCRIPT_HASHES@': `${hashOf(moduleText)} ${hashOf(script)}`,
  '@STYLE@': readFileSync(join(here, 'web', 'style.css'), 'utf8').trim(),
  '@SOURCE_NAME@': 'song.NVS',
  '@SOURCE@': '',
  '@EXAMPLES@': examplesJson,
  '@MODULE@': moduleText,
  '@WORKER@': workerText,
  '@SCRIPT@': script,
};
// One pass, so that nothing filled in is read again as a placeholder.
const template = readFileSync(join(here, 'web', 'page.html'), 'utf8');
const page = template.replace(/@[A-Z_]+@/g, (name) => {
  if (!(name in fills)) throw new Error(`unknown placeholder ${name}`);
  return fills[name];
});
const scripts = page.match(/<script[\s>]/gi).length;
const ends = page.match(/<\/script/gi).length;
if (scripts !== 4 || ends !== 4) throw new Error(`the page's scripts are cut: ${scripts} open, ${ends} close`);
mkdirSync(dirname(out), { recursive: true });
writeFileSync(out, page);
console.log(`playground: wrote ${out} (${page.length} bytes)`);
