// The page's compiler, off the page's own thread so that typing never waits
// for it: the WebAssembly module (its binary inlined by the build as
// NUVOR_WASM, base64) compiles each text the page sends and sends back
// what it draws, as arrays handed over without copying.
/* global createNuvor, NUVOR_WASM */
import { NuvorSession } from './nuvor_api.js';

function decodeBase64(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

const ready = createNuvor({ wasmBinary: decodeBase64(NUVOR_WASM) }).then((m) => new NuvorSession(m));

// Byte offsets of UTF-8 as UTF-16 positions, for a text that is not plain
// ASCII: table[byte] is the position of the character holding that byte.
function positionsOfBytes(text, byteLength) {
  const table = new Int32Array(byteLength + 1);
  let byte = 0;
  let pos = 0;
  for (const ch of text) {
    const code = ch.codePointAt(0);
    const size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    for (let k = 0; k < size; ++k) table[byte++] = pos;
    pos += ch.length;
  }
  table[byte] = pos;
  return table;
}

function follow(session, { text, ticks, sourceName }) {
  session.setText('sourceName', sourceName);
  const bytes = session.setText('source', text);
  const started = performance.now();
  const accepted = session.follow(ticks);
  const compileMs = performance.now() - started;
  const tokens = session.ints('tokens');
  if (bytes.length !== text.length) {
    const table = positionsOfBytes(text, bytes.length);
    for (let i = 0; i < tokens.length; i += 3) {
      tokens[i] = table[tokens[i]];
      tokens[i + 1] = table[tokens[i + 1]];
    }
  }
  return {
    accepted, compileMs, lengthMs: session.lengthMs(),
    notes: session.ints('notes'), times: session.doubles('noteTimes'),
    bars: session.ints('bars'), barTimes: session.doubles('barTimes'),
    reports: session.ints('reports'),
    reportText: new TextDecoder().decode(session.bytes('reportText')),
    tokens,
  };
}

// The bytes of a download, as the programs write them.
function file(session, { text, ticks, kind, sourceName, outputName, trace, echo }) {
  session.setText('sourceName', sourceName);
  session.setText('outputName', outputName);
  session.setText('source', text);
  if (kind === 'listing') {
    session.nuvor(ticks, trace, echo);
    return { bytes: session.bytes('listing'), messages: new TextDecoder().decode(session.bytes('console')) };
  }
  session.nvs2mid(ticks, kind);
  return { bytes: session.bytes('file'), messages: new TextDecoder().decode(session.bytes('messages')) };
}

self.onmessage = async (event) => {
  const session = await ready;
  const request = event.data;
  const answer = request.type === 'follow' ? follow(session, request) : file(session, request);
  const transfers = Object.values(answer).filter((v) => ArrayBuffer.isView(v)).map((v) => v.buffer);
  self.postMessage({ id: request.id, type: request.type, ...answer }, transfers);
};
self.postMessage({ type: 'loading' });
ready.then(() => self.postMessage({ type: 'ready' }),
  (error) => self.postMessage({ type: 'failed', message: String(error && error.message || error) }));
