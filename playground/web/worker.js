// The page's compiler off the page's own thread, for the texts too long to
// compile between two keystrokes, and for the downloads: the WebAssembly
// module (its script and binary, NUVOR_WASM in base64, come first in the
// worker's text) compiles each text the page sends and sends back what it
// draws, as arrays handed over without copying.
/* global createNuvor, NUVOR_WASM */
import { NuvorSession } from './nuvor_api.js';
import { follow, decodeBase64 } from './follow.js';

const ready = createNuvor({ wasmBinary: decodeBase64(NUVOR_WASM) }).then((m) => new NuvorSession(m));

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
