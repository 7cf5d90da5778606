// The page's own tones, as on nvs2mid's follow-along page: one triangle
// voice per note through Web Audio, its loudness by the velocity, scheduled
// a little ahead of the clock.
export class Tones {
  constructor() {
    this.audio = null;
    this.voices = [];
  }

  // Starts the audio clock; `ms` of the piece sounds `lead` seconds from now.
  start(ms, lead = 0.05) {
    if (!this.audio) {
      this.audio = new AudioContext();
      this.master = this.audio.createGain();
      this.master.gain.value = 0.5;
      this.master.connect(this.audio.destination);
    }
    if (this.audio.state === 'suspended') this.audio.resume();
    this.base = this.audio.currentTime + lead - ms / 1000;
  }

  stop() {
    for (const v of this.voices) { try { v.stop(); } catch (e) { /* already stopped */ } }
    this.voices = [];
  }

  // The audio clock's time of the piece's `ms`.
  timeOf(ms) { return this.base + ms / 1000; }

  sound(pitch, velocity, startMs, endMs) {
    const audio = this.audio;
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = 'triangle';
    osc.frequency.value = 440 * Math.pow(2, (pitch - 69) / 12);
    const t0 = Math.max(this.timeOf(startMs), audio.currentTime);
    const t1 = Math.max(this.timeOf(endMs), t0 + 0.03);
    const level = 0.25 * velocity / 127;
    gain.gain.setValueAtTime(0, t0);
    gain.gain.linearRampToValueAtTime(level, t0 + 0.01);
    gain.gain.setValueAtTime(level, Math.max(t0 + 0.01, t1 - 0.03));
    gain.gain.linearRampToValueAtTime(0, t1);
    osc.connect(gain).connect(this.master);
    osc.start(t0);
    osc.stop(t1 + 0.01);
    osc.onended = () => { this.voices = this.voices.filter((v) => v !== osc); };
    this.voices.push(osc);
    return t0;
  }
}
