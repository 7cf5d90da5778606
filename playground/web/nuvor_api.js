// The WebAssembly module's functions (playground/src/playground_api.cpp) as
// a small class: texts are written into the session's buffers as UTF-8,
// results are read as views of the module's memory (valid until the next
// call) or copied out as bytes.

const TEXT = { source: 0, sourceName: 1, outputName: 2 };
export const DATA = {
  listing: 0, console: 1, file: 2, messages: 3, notes: 4, noteTimes: 5,
  bars: 6, barTimes: 7, reports: 8, reportText: 9, tokens: 10,
};
// The fields of the records (note_table.hpp, report_list.hpp).
export const NOTE = {
  tick: 0, pitch: 1, step: 2, gate: 3, velocity: 4, sharp: 5, bar: 6, beatTick: 7,
  beatTicks: 8, line: 9, column: 10, lengthLine: 11, lengthColumn: 12, size: 13,
};
export const REPORT = { line: 0, column: 1, isError: 2, from: 3, to: 4, size: 5 };
export const FORMAT = { midi: 0, musicxml: 1, json: 2 };
// token_classes.hpp, in order.
export const TOKEN_CLASSES = [
  'note', 'rest', 'number', 'text', 'bar', 'bracket', 'mark', 'directive', 'punctuation',
  'unknown', 'end',
];

const encoder = new TextEncoder();

export class NuvorSession {
  constructor(module) {
    this.m = module;
    this.s = module._nv_session();
  }

  setText(which, text) {
    const bytes = typeof text === 'string' ? encoder.encode(text) : text;
    const at = this.m._nv_buffer(this.s, TEXT[which], bytes.length);
    this.m.HEAPU8.set(bytes, at);
    return bytes;
  }

  follow(wholeTicks) { return this.m._nv_follow(this.s, wholeTicks) === 1; }
  scan() { this.m._nv_scan(this.s); }
  lengthMs() { return this.m._nv_length_ms(this.s); }
  nuvor(wholeTicks, trace, echo) { this.m._nv_nuvor(this.s, wholeTicks, trace ? 1 : 0, echo ? 1 : 0); }
  nvs2mid(wholeTicks, format) { this.m._nv_nvs2mid(this.s, wholeTicks, FORMAT[format]); }

  // A copy of a text or of the bytes of a file.
  bytes(which) {
    const at = this.m._nv_data(this.s, DATA[which]);
    const size = this.m._nv_size(this.s, DATA[which]);
    return this.m.HEAPU8.slice(at, at + size);
  }
  // A copy of int32 records.
  ints(which) {
    const at = this.m._nv_data(this.s, DATA[which]);
    const size = this.m._nv_size(this.s, DATA[which]);
    return new Int32Array(this.m.HEAPU8.buffer.slice(at, at + size * 4));
  }
  // A copy of float64 numbers.
  doubles(which) {
    const at = this.m._nv_data(this.s, DATA[which]);
    const size = this.m._nv_size(this.s, DATA[which]);
    return new Float64Array(this.m.HEAPU8.buffer.slice(at, at + size * 8));
  }
}
