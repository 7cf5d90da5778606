// The piano roll on a canvas: time runs to the right, pitch upwards, one
// bar of rows per semitone over the piece's range. Only what is in view is
// drawn, so a long piece costs no more per frame than a short one; the
// canvas stays put while a wide spacer behind it gives the scroll bar.
import { NOTE } from './nuvor_api.js';

const PX_PER_MS = 0.1;  // a second is a hundred pixels
const MARGIN = 30;      // room for the octave names on the left

export class Roll {
  constructor(box) {
    this.box = box;
    this.spacer = document.createElement('div');
    this.spacer.className = 'roll-spacer';
    this.canvas = document.createElement('canvas');
    box.append(this.canvas, this.spacer);
    this.piece = null;
    this.row = 6;
    this.playing = new Set();
    this.positionMs = -1;
    box.addEventListener('scroll', () => this.draw(), { passive: true });
    new ResizeObserver(() => this.draw()).observe(box);
  }

  setPiece(piece) {
    this.piece = piece;
    const { notes } = piece;
    let low = 127;
    let high = 0;
    let longest = 0;
    for (let i = 0; i < notes.length; i += NOTE.size) {
      const pitch = notes[i + NOTE.pitch];
      if (pitch < low) low = pitch;
      if (pitch > high) high = pitch;
    }
    for (let i = 0; i < piece.times.length; i += 2) longest = Math.max(longest, piece.times[i + 1] - piece.times[i]);
    if (low > high) { low = 60; high = 72; }
    this.low = Math.max(0, low - 2);
    this.high = Math.min(127, high + 2);
    this.longest = longest;
    this.spacer.style.width = Math.ceil(MARGIN + piece.lengthMs * PX_PER_MS + 40) + 'px';
    this.draw();
  }

  xOfMs(ms) { return MARGIN + ms * PX_PER_MS; }
  msOfX(x) { return (x - MARGIN) / PX_PER_MS; }
  yOfPitch(pitch) { return (this.high - pitch) * this.row; }

  // The first note starting at or after `ms` (the notes are in time order).
  firstFrom(ms) {
    const times = this.piece.times;
    let lo = 0;
    let hi = times.length / 2;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (times[2 * mid] < ms) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  // The note drawn at (x, y) of the box's view, or -1.
  noteAt(x, y) {
    if (!this.piece) return -1;
    const ms = this.msOfX(x + this.box.scrollLeft);
    const pitch = this.high - Math.floor(y / this.row);
    const { notes, times } = this.piece;
    for (let n = this.firstFrom(ms + 0.001) - 1; n >= 0 && times[2 * n] >= ms - this.longest; --n) {
      if (notes[n * NOTE.size + NOTE.pitch] === pitch && times[2 * n + 1] > ms) return n;
    }
    return -1;
  }

  draw() {
    const { canvas, box } = this;
    const width = box.clientWidth;
    const height = box.clientHeight - 2;
    const scale = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(width * scale) || canvas.height !== Math.round(height * scale)) {
      canvas.width = Math.round(width * scale);
      canvas.height = Math.round(height * scale);
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
    }
    // A semitone's row: the range fills the height, within bounds.
    this.row = Math.max(3, Math.min(12, Math.floor((height - 14) / (this.high - this.low + 1 || 1))));
    const ROW = this.row;
    const g = canvas.getContext('2d');
    g.setTransform(scale, 0, 0, scale, 0, 0);
    g.fillStyle = '#fff';
    g.fillRect(0, 0, width, height);
    if (!this.piece) return;
    const left = box.scrollLeft;
    const fromMs = this.msOfX(left);
    const toMs = this.msOfX(left + width);
    // Rows: the black keys shaded, each C named.
    for (let pitch = this.low; pitch <= this.high; ++pitch) {
      const y = this.yOfPitch(pitch);
      if ([1, 3, 6, 8, 10].includes(pitch % 12)) {
        g.fillStyle = '#f3f3f3';
        g.fillRect(0, y, width, ROW);
      }
    }
    const { bars, barTimes, notes, times } = this.piece;
    g.strokeStyle = '#ccc';
    g.lineWidth = 1;
    g.beginPath();
    for (let b = 0; b < barTimes.length; ++b) {
      if (barTimes[b] < fromMs || barTimes[b] > toMs) continue;
      const x = Math.round(this.xOfMs(barTimes[b]) - left) + 0.5;
      g.moveTo(x, 0);
      g.lineTo(x, height);
    }
    g.stroke();
    g.fillStyle = '#999';
    g.font = '10px sans-serif';
    for (let b = 0; b < barTimes.length; ++b) {
      if (barTimes[b] < fromMs - 1000 || barTimes[b] > toMs) continue;
      g.fillText(String(bars[2 * b + 1]), this.xOfMs(barTimes[b]) - left + 2, height - 3);
    }
    for (let n = Math.max(0, this.firstFrom(fromMs - this.longest)); n < times.length / 2; ++n) {
      const start = times[2 * n];
      if (start > toMs) break;
      const end = times[2 * n + 1];
      if (end < fromMs) continue;
      const pitch = notes[n * NOTE.size + NOTE.pitch];
      const x = this.xOfMs(start) - left;
      const w = Math.max(2, (end - start) * PX_PER_MS - 1);
      g.fillStyle = this.playing.has(n) ? '#e08a00' : n === this.hovered ? '#1b5fb8' : '#4a86d4';
      g.fillRect(x, this.yOfPitch(pitch) + 0.5, w, ROW - 1);
    }
    g.fillStyle = 'rgba(255,255,255,.85)';
    g.fillRect(0, 0, MARGIN - 4, height);
    g.fillStyle = '#777';
    for (let pitch = this.low; pitch <= this.high; ++pitch) {
      if (pitch % 12 === 0) g.fillText('C' + (pitch / 12 - 1), 2, this.yOfPitch(pitch) + ROW);
    }
    if (this.positionMs >= 0) {
      const x = Math.round(this.xOfMs(this.positionMs) - left) + 0.5;
      g.strokeStyle = '#d22';
      g.lineWidth = 1.5;
      g.beginPath();
      g.moveTo(x, 0);
      g.lineTo(x, height);
      g.stroke();
    }
  }

  // Keeps the playhead in view while it plays.
  follow(ms) {
    const x = this.xOfMs(ms);
    const { scrollLeft, clientWidth } = this.box;
    if (x < scrollLeft || x > scrollLeft + clientWidth - 40) this.box.scrollLeft = Math.max(0, x - 60);
  }
}
