// The live page's SoundFont player: FluidSynth (js-synthesizer) rendering
// into the page's AudioContext. window.nuvorSynth(context, bytes) gives a
// player once the SoundFont in `bytes` is loaded, or throws.
import {Synthesizer, waitForReady} from 'js-synthesizer';

// Samples rendered at a time: about 23 ms at 44.1 kHz, the delay a note
// waits at most before it sounds.
const kFrames = 1024;

window.nuvorSynth = async (context, bytes) => {
  await waitForReady();
  const synth = new Synthesizer();
  synth.init(context.sampleRate);
  await synth.loadSFont(bytes);
  const node = synth.createAudioNode(context, kFrames);
  node.connect(context.destination);
  let timers = [];
  const at = (time, action) => {
    const wait = Math.max(0, (time - context.currentTime) * 1000);
    timers.push(setTimeout(action, wait));
    if (timers.length > 4096) timers = timers.slice(-2048);
  };
  return {
    // The time a note asked for at `time` is heard.
    heardAt: (time) => time + kFrames / context.sampleRate + (context.baseLatency || 0),
    program: (channel, program, drums) => {
      synth.midiSetChannelType(channel, drums);
      if (!drums) synth.midiProgramChange(channel, program);
    },
    note: (channel, key, velocity, start, end) => {
      at(start, () => synth.midiNoteOn(channel, key, velocity));
      at(end, () => synth.midiNoteOff(channel, key));
    },
    stop: () => {
      for (const timer of timers) clearTimeout(timer);
      timers = [];
      synth.midiAllNotesOff();
    },
  };
};
