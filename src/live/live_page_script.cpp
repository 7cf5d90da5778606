#include "live/live_page_script.hpp"

namespace nuvor {

const std::string_view kLivePageScript = R"JS('use strict';
(() => {
  // The page's own script, set up again on each new version's boxes.
  const pageScript = document.querySelector('script').textContent;
  let version = window.nuvorLiveVersion || 0;
  let bars = null;

  const style = document.createElement('style');
  style.textContent = '#live-messages{margin:0;padding:.5em 1em;background:#fff4f4;border-bottom:1px solid #e0b0b0;' +
    'font-family:monospace;font-size:13px;white-space:pre-wrap;color:#800}' +
    '#live-messages.warning{background:#fffbe8;border-color:#e0d090;color:#654}' +
    '.l.bad{background:#fdd}.l.bad .n{color:#a00;font-weight:bold}#live-status{color:#555;font-size:.85em}';
  document.head.append(style);
  const header = document.querySelector('header');
  const toggle = document.createElement('label');
  toggle.innerHTML = '<input id="from-edit" type="checkbox"> Play from the edit';
  const fromEdit = toggle.querySelector('input');
  const status = document.createElement('span');
  status.id = 'live-status';
  header.append(toggle, status);
  const messages = document.createElement('pre');
  messages.id = 'live-messages';
  messages.hidden = true;
  header.after(messages);
  let sound = 'sound: the page\'s own tones';
  const say = (text) => { status.textContent = text + ' \u00b7 ' + sound; };

  const barIndex = (ticks, tick) => {
    let lo = 0, hi = ticks.length;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (ticks[mid] <= tick) lo = mid + 1; else hi = mid; }
    return Math.max(0, lo - 1);
  };
  // The same bar and beat in the new version's bars.
  const sameBeat = (tick, before, after) => {
    if (!before || !after || after.length === 0) return tick;
    const i = barIndex(before, tick);
    const into = tick - before[i];
    const j = Math.min(i, after.length - 1);
    const length = j + 1 < after.length ? after[j + 1] - after[j] : Infinity;
    return after[j] + Math.min(into, length);
  };
  const fresh = (id, html) => {
    const old = document.getElementById(id);
    const box = old.cloneNode(html === undefined);
    if (html !== undefined) box.innerHTML = html;
    old.replaceWith(box);
  };
  const setUp = () => {
    const script = document.createElement('script');
    script.textContent = pageScript;
    document.body.append(script);
    script.remove();
  };

  const replaceMusic = (music) => {
    const before = window.nuvorPage;
    const wasPlaying = before.playing();
    const tick = before.tickOfMs(before.position());
    before.pause();
    // New boxes and controls: the last version's listeners go with the old.
    fresh('roll', music.roll);
    fresh('source', music.text);
    for (const id of ['play', 'pause', 'position']) fresh(id);
    setUp();
    const page = window.nuvorPage;
    const toEdit = fromEdit.checked && music.editTick >= 0;
    const next = toEdit ? music.editTick : sameBeat(tick, bars, music.bars);
    const ms = Math.min(page.msOfTick(next), page.duration);
    if (wasPlaying) page.play(ms); else page.seek(ms);
  };

  const showReport = (report) => {
    for (const line of document.querySelectorAll('#source .l.bad')) line.classList.remove('bad');
    messages.textContent = report.messages;
    messages.hidden = report.messages === '';
    messages.classList.toggle('warning', !report.keptLast);
    if (report.keptLast && report.line > 0) {
      const line = document.querySelector('#source .l[data-line="' + report.line + '"]');
      if (line) { line.classList.add('bad'); line.scrollIntoView({ block: 'nearest' }); }
    }
    say(report.keptLast ? 'live: not compiled; version ' + version + ' plays on' : 'live: version ' + version);
  };

  const events = new EventSource('/events?have=' + version);
  events.addEventListener('music', (event) => {
    window.nuvorLive.receivedAt = performance.timeOrigin + performance.now();
    const music = JSON.parse(event.data);
    if (music.roll !== undefined && music.version !== version) replaceMusic(music);
    version = music.version;
    bars = music.bars;
    say('live: version ' + version);
    window.nuvorLive.versions += 1;
    window.nuvorLive.shownAt = performance.timeOrigin + performance.now();
  });
  events.addEventListener('report', (event) => showReport(JSON.parse(event.data)));
  events.addEventListener('error', () => say('live: the server can\'t be reached; trying again'));
  say('live: version ' + version);
  window.nuvorLive = { version: () => version, versions: 0, receivedAt: 0, shownAt: 0, sound: () => sound };
})();
)JS";

}  // namespace nuvor
