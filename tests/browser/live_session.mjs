// Runs nvs2mid --live on a source in WORK_DIR and edits it as a musician
// would while headless chromium plays its page, then sends the server
// hostile requests. Prints "KEY VALUE..." lines for the test to check:
//   url URL                     what nvs2mid printed
//   notes N / version N         what the page holds at a step (prefixed by the step's name)
//   edit_note PITCH TICK        a note the edit put in the roll
//   edit_text TEXT              line 3 of the text shown after the edit
//   kept_place BEFORE AFTER     the position just before and after the update
//   sounded HZ MS               a tone scheduled, at its time on the page's clock
//   messages TEXT               the messages shown (line feeds as \n)
//   bad_line N                  the line marked in the text
//   refused WHAT STATUS         a hostile request and the answer's status
//   stopped STATUS              nvs2mid's exit status after SIGTERM
// Every wait is bounded; nvs2mid is killed whatever happens.
//   node live_session.mjs NVS2MID WORK_DIR
import {spawn} from 'node:child_process';
import {existsSync, mkdirSync, renameSync, writeFileSync} from 'node:fs';
import {connect} from 'node:net';
import {join} from 'node:path';

import {chromiumOrSkip, launch} from './browser.mjs';

const [nvs2mid, dir] = process.argv.slice(2);
const out = (...words) => console.log(words.join(' '));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const source = join(dir, 'song.NVS');
const bar = (a, b, c, d) => `${a}4 ${b}4 ${c}4 ${d}4 |\n`;
const first = 'T120 :4/4: ' + bar('C', 'D', 'E', 'F');
const song = (third) => first + bar('G', 'A', 'B', '>C') + third + bar('G', 'A', 'B', '>C');
writeFileSync(source, song(bar('C', 'D', 'E', 'F')));

const chromium = chromiumOrSkip();
// The page's own tones, whose oscillators the checks below follow; a
// SoundFont is tried on its own at the end.
const ownTones = {...process.env, NUVOR_SOUNDFONT: join(dir, 'no-such.sf2')};
const server = spawn(nvs2mid, ['--live', 'song.NVS'], {cwd: dir, env: ownTones, stdio: ['ignore', 'ignore', 'pipe']});
let said = '';
server.stderr.on('data', (chunk) => { said += chunk; });
const ended = new Promise((done) => server.on('exit', (code, signal) => done(signal ?? code)));
process.on('exit', () => server.kill('SIGKILL'));

// Waits for `test` to hold, at most `ms`; whether it did.
async function until(test, ms = 10000) {
  for (const stop = Date.now() + ms; Date.now() < stop; await sleep(20)) {
    if (await test()) return true;
  }
  return false;
}

// Starts nvs2mid with `args` in the work folder and waits until what it
// says matches `ready`; stop() ends it with SIGTERM and gives its status.
async function follow(args, ready, env = ownTones) {
  const child = spawn(nvs2mid, args, {cwd: dir, env, stdio: ['ignore', 'ignore', 'pipe']});
  let text = '';
  child.stderr.on('data', (chunk) => { text += chunk; });
  const exited = new Promise((done) => child.on('exit', (code, signal) => done(signal ?? code)));
  process.on('exit', () => child.kill('SIGKILL'));
  await until(() => ready.test(text), 20000);
  return {
    match: ready.exec(text) || [],
    said: () => text,
    stop: async () => {
      child.kill('SIGTERM');
      return Promise.race([exited, sleep(5000).then(() => 'timeout')]);
    },
  };
}

// One request as raw bytes; the status of the answer (0: none).
function raw(port, bytes) {
  return new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    let got = '';
    socket.setTimeout(5000, () => socket.destroy());
    socket.on('data', (chunk) => { got += chunk; });
    socket.on('close', () => done(Number((/^HTTP\/1\.[01] (\d+)/.exec(got) || [0, 0])[1])));
    socket.on('error', () => {});
    socket.write(bytes);
  });
}

if (!(await until(() => /live: http:\/\/127\.0\.0\.1:\d+\//.test(said), 20000))) {
  out('url', 'none');
  process.exit(1);
}
const url = /live: (http:\/\/127\.0\.0\.1:\d+\/)/.exec(said)[1];
const port = Number(new URL(url).port);
out('url', url);

const browser = await launch(chromium);
try {
  const tab = await browser.newPage();
  // Every tone the page schedules, with its time on the page's clock.
  await tab.evaluateOnNewDocument(() => {
    window.tones = [];
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (when) {
      const page = window.nuvorPage;
      window.tones.push([this.frequency.value, page.position() + (when - this.context.currentTime) * 1000]);
      return start.call(this, when);
    };
  });
  await tab.goto(url, {waitUntil: 'load', timeout: 30000});
  const version = () => tab.evaluate(() => window.nuvorLive.version());
  // The music comes with the first event.
  await until(async () => (await version()) === 1);
  const state = (step) => tab.evaluate(() => ({
    notes: window.nuvorPage.notes,
    playing: window.nuvorPage.playing(),
  })).then((s) => out(step, 'notes', s.notes, 'playing', s.playing));
  await state('first');

  // Line 3 edited in place while the music plays in bar 1: its C (in the
  // octave the > of bar 2 left, 5) becomes an A.
  await tab.click('#play');
  await until(() => tab.evaluate(() => window.nuvorPage.position() > 300));
  const before = await tab.evaluate(() => window.nuvorPage.position());
  writeFileSync(source, song(bar('A', 'D', 'E', 'F')));
  const updated = await until(async () => (await version()) === 2);
  const after = await tab.evaluate(() => window.nuvorPage.position());
  out('kept_place', Math.round(before), Math.round(after), updated);
  await state('edited');
  for (const [note, tick] of await tab.evaluate(() => window.nuvorPage.noteList())) {
    if (tick === 384) out('edit_note', note, tick);
  }
  out('edit_text', await tab.evaluate(() =>
    document.querySelector('#source .l[data-line="3"] .t').textContent.trim()));
  // Past the start of bar 3, where the A sounds.
  await until(() => tab.evaluate(() => window.nuvorPage.position() > 4300), 15000);
  for (const [hz, ms] of await tab.evaluate(() => window.tones)) {
    if (ms > 3900 && ms < 4100) out('sounded', Math.round(hz), Math.round(ms));
  }

  // A save with a syntax error on line 4: the messages show, the last
  // version plays on.
  const faulty = first + bar('G', 'A', 'B', '>C') + bar('A', 'D', 'E', 'F') + 'G4 A4 ) B4 >C4 |\n';
  writeFileSync(join(dir, 'faulty.NVS'), faulty);
  writeFileSync(source, faulty);
  await until(() => tab.evaluate(() => !document.getElementById('live-messages').hidden));
  out('messages', JSON.stringify(await tab.evaluate(() =>
    document.getElementById('live-messages').textContent)));
  out('bad_line', await tab.evaluate(() =>
    (document.querySelector('#source .l.bad') || {dataset: {line: 0}}).dataset.line));
  await state('faulty');
  out('faulty_version', await version());

  // An editor's save: a new file, renamed over the old one.
  writeFileSync(source + '.new', song(bar('B', 'D', 'E', 'F')));
  renameSync(source + '.new', source);
  await until(async () => (await version()) === 4);
  out('renamed_version', await version());
  out('renamed_messages_hidden', await tab.evaluate(() =>
    document.getElementById('live-messages').hidden));
  out('renamed_bad_lines', await tab.evaluate(() => document.querySelectorAll('#source .l.bad').length));
  out('renamed_text', await tab.evaluate(() =>
    document.querySelector('#source .l[data-line="3"] .t').textContent.trim()));

  // Hostile requests.
  const get = (path, host = `127.0.0.1:${port}`) => `GET ${path} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`;
  out('refused', 'dotdot', await raw(port, get('/../song.NVS')));
  out('refused', 'encoded_dotdot', await raw(port, get('/%2e%2e/song.NVS')));
  out('refused', 'by_name', await raw(port, get('/song.NVS')));
  out('refused', 'wrong_host', await raw(port, get('/', `rebound.example:${port}`)));
  out('refused', 'no_host', await raw(port, 'GET / HTTP/1.1\r\nConnection: close\r\n\r\n'));
  out('refused', 'long_header', await raw(port,
    `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Long: ${'a'.repeat(100000)}\r\n\r\n`));
  out('refused', 'post', await raw(port,
    `POST / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: 4\r\nConnection: close\r\n\r\nabcd`));
  // Hundreds of connections opened and dropped, some halfway through a request.
  await Promise.all(Array.from({length: 300}, (_, i) => new Promise((done) => {
    const socket = connect(port, '127.0.0.1', () => {
      if (i % 2) socket.write('GET / HTTP/1.1\r\nHost: 127.0.0.1');
      socket.destroy();
      done();
    });
    socket.on('error', done);
    setTimeout(done, 5000);
  })));
  out('after_drops', await raw(port, get('/')));
  // And the page still follows a save.
  writeFileSync(source, song(bar('C', 'D', 'E', 'F')));
  await until(async () => (await version()) === 5);
  out('last_version', await version());

  // A piece: one part edited alone updates the piece's page.
  mkdirSync(join(dir, 'band'), {recursive: true});
  writeFileSync(join(dir, 'band', 'melody.NVS'), 'T120 :4/4: C4 D4 E4 F4 |\n');
  writeFileSync(join(dir, 'band', 'bass.NVS'), 'O3 C2 G2 |\n');
  writeFileSync(join(dir, 'band.piece'), 'piece Band\npart band/melody.NVS\npart band/bass.NVS\n');
  const piece = await follow(['--live', 'band.piece'], /live: (http:\/\/127\.0\.0\.1:\d+\/)/);
  try {
    const pieceTab = await browser.newPage();
    await pieceTab.goto(piece.match[1], {waitUntil: 'load', timeout: 30000});
    await until(() => pieceTab.evaluate(() => window.nuvorLive.version() === 1));
    const notesOf = () => pieceTab.evaluate(() =>
      window.nuvorPage.noteList().map(([note, tick]) => note + '@' + tick).sort().join(','));
    out('piece_notes', await notesOf());
    writeFileSync(join(dir, 'band', 'bass.NVS'), 'O3 C2 A2 |\n');
    await until(() => pieceTab.evaluate(() => window.nuvorLive.version() === 2));
    out('piece_edited', await notesOf());
  } finally {
    out('piece_stopped', await piece.stop());
  }

  // With a SoundFont: the page plays it through FluidSynth once loaded, and
  // says so.
  const small = '/usr/share/sounds/sf2/TimGM6mb.sf2';
  if (existsSync(small)) {
    const withFont = await follow(['--live', 'song.NVS'], /live: (http:\/\/127\.0\.0\.1:\d+\/)/,
                                  {...process.env, NUVOR_SOUNDFONT: small});
    try {
      const fontTab = await browser.newPage();
      await fontTab.evaluateOnNewDocument(() => {
        window.tones = [];
        const start = OscillatorNode.prototype.start;
        OscillatorNode.prototype.start = function (when) { window.tones.push(when); return start.call(this, when); };
      });
      await fontTab.goto(withFont.match[1], {waitUntil: 'load', timeout: 30000});
      await until(() => fontTab.evaluate(() => window.nuvorLive && window.nuvorLive.version() === 1));
      out('soundfont_before', JSON.stringify(await fontTab.evaluate(() => window.nuvorLive.sound())));
      await fontTab.click('#play');
      await until(() => fontTab.evaluate(() => window.nuvorLive.sound() === 'sound: the SoundFont TimGM6mb.sf2'), 30000);
      out('soundfont_sound', JSON.stringify(await fontTab.evaluate(() => window.nuvorLive.sound())));
      // Tones once it plays through the SoundFont, and no oscillator among them.
      const oscillators = await fontTab.evaluate(() => window.tones.length);
      const asked = await fontTab.evaluate(() => window.nuvorLive.tones.length);
      await until(() => fontTab.evaluate((n) => window.nuvorLive.tones.length > n, asked), 10000);
      out('soundfont_tones', (await fontTab.evaluate(() => window.nuvorLive.tones.length)) > asked,
          (await fontTab.evaluate(() => window.tones.length)) === oscillators);
    } finally {
      out('soundfont_stopped', await withFont.stop());
    }
  }

  // --watch: the MIDI file written again on each save.
  writeFileSync(join(dir, 'watched.NVS'), 'T120 C4 D4 |\n');
  const watch = await follow(['--watch', 'watched.NVS', '-o', 'watched.mid'], /wrote watched\.mid/);
  try {
    writeFileSync(join(dir, 'watched.NVS'), 'T120 C4 E4 |\n');
    await until(() => (watch.said().match(/wrote watched\.mid/g) || []).length >= 2);
    out('watch_wrote', (watch.said().match(/wrote watched\.mid/g) || []).length);
  } finally {
    out('watch_stopped', await watch.stop());
  }
} finally {
  await browser.close();
  server.kill('SIGTERM');
  const status = await Promise.race([ended, sleep(5000).then(() => 'timeout')]);
  out('stopped', status);
}
