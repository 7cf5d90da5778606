// One compile of the text as the page follows it, the same in the page's
// own thread and in its worker: what the roll, the colours and the
// messages need, as arrays of their own.

export function decodeBase64(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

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

export function follow(session, { text, ticks, sourceName }) {
  session.setText('sourceName', sourceName);
  const bytes = session.setText('source', text);
  const started = performance.now();
  const accepted = session.follow(ticks);
  const compileMs = performance.now() - started;
  const result = {};
  const tokens = session.ints('tokens');
  if (bytes.length !== text.length) {
    const table = positionsOfBytes(text, bytes.length);
    for (let i = 0; i < tokens.length; i += 3) {
      tokens[i] = table[tokens[i]];
      tokens[i + 1] = table[tokens[i + 1]];
    }
  }
  Object.assign(result, {
    type: 'follow', accepted, compileMs, lengthMs: session.lengthMs(),
    notes: session.ints('notes'), times: session.doubles('noteTimes'),
    bars: session.ints('bars'), barTimes: session.doubles('barTimes'),
    reports: session.ints('reports'),
    reportText: new TextDecoder().decode(session.bytes('reportText')),
    tokens,
  });
  // All of it, copies included: what one compile costs the thread it runs on.
  result.workMs = performance.now() - started;
  return result;
}

