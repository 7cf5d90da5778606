/*
 * Compiles each voice of a part to its end into a spool, then replays the spools in turns so that
 * their events leave in order of time. Each voice's tap keeps its own clock and hands notes and
 * rests to one shared restepper, which holds a single tone back until the next event shows how
 * long its step is. The caller's event place is shared by the spools' replay and the restepper,
 * which swaps it so that the sink sees the place of the tone it is given. A part of one voice
 * skips all this and plays straight into the sink.
 */
#include "piece/voice_merge.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "core/fanout_sink.hpp"
#include "events/event_spool.hpp"

namespace nuvor {

namespace {

// The merged stream: a note or rest waits until the next event of any voice
// says how far it reaches.
class Restepper {
 public:
  Restepper(EventSink& to, EventPlace* place, VoiceListener* listener)
      : to_(to), place_(place), listener_(listener) {}

  // Before any event at `now` of `voice`: the waiting tone goes out first.
  void before(std::int64_t now) { flush(now); }

  void hold(int voice, std::int64_t now, bool is_note, std::int16_t note, std::int16_t gate,
            std::int16_t velocity, bool sharp_names) {
    flush(now);
    held_ = {true, is_note, voice, now, note, gate, velocity, sharp_names};
    // The place is copied now because the replay goes on to fill it for later events before this
    // tone goes out.
    if (place_ != nullptr) held_place_ = *place_;
  }

  void announce(int voice) {
    if (listener_ != nullptr) listener_->voice_begins(voice);
  }

  // Hands on the waiting tone with the time up to `now` as its step; its gate stays as its voice
  // gave it. A note at 0 whose own step is 96 gets step 48 if another voice has an event at 48,
  // and step 0 if the other stands at 0 too, which makes a chord.
  void flush(std::int64_t now) {
    if (!held_.waiting) return;
    held_.waiting = false;
    const std::int64_t reach =
        std::min<std::int64_t>(now - held_.at, std::numeric_limits<std::int16_t>::max());
    const auto step = static_cast<std::int16_t>(reach);
    EventPlace current;
    if (place_ != nullptr) {
      current = *place_;
      *place_ = held_place_;
    }
    announce(held_.voice);
    if (held_.is_note) {
      to_.note(held_.note, step, held_.gate, held_.velocity, held_.sharp_names);
    } else {
      to_.pause(step, held_.gate);
    }
    // The event that caused the flush has yet to be handed on, so its own place is put back.
    if (place_ != nullptr) *place_ = current;
  }

  EventSink& to() { return to_; }

 private:
  struct Held {
    bool waiting = false;
    bool is_note = false;
    int voice = 1;
    std::int64_t at = 0;
    std::int16_t note = 0;
    std::int16_t gate = 0;
    std::int16_t velocity = 0;
    bool sharp_names = false;
  };
  EventSink& to_;
  EventPlace* place_;
  VoiceListener* listener_;
  Held held_;
  EventPlace held_place_;
};

// One voice's events on their way into the merged stream.
class VoiceTap final : public EventSink {
 public:
  VoiceTap(Restepper& merged, int voice) : merged_(merged), voice_(voice) {}

  std::int64_t time() const { return time_; }

  // The clock moves on after the hold, so the tone is held at its start and time() then tells
  // where this voice's next event stands.
  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override {
    merged_.hold(voice_, time_, true, note, gate, velocity, sharp_names);
    time_ += step;
  }
  void pause(std::int16_t step, std::int16_t gate) override {
    merged_.hold(voice_, time_, false, 0, gate, 0, false);
    time_ += step;
  }
  void bar(std::int16_t number, std::int16_t ticks) override {
    if (leads()) pass().bar(number, ticks);
  }
  void key_signature(std::int16_t count, bool sharps) override {
    if (leads()) pass().key_signature(count, sharps);
  }
  void time_signature(std::int16_t numerator, std::int16_t denominator) override {
    if (leads()) pass().time_signature(numerator, denominator);
  }
  void volume(std::int16_t velocity) override {
    if (leads()) pass().volume(velocity);
  }
  void tempo(std::int16_t tempo) override {
    if (leads()) pass().tempo(tempo);
  }
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view bytes) override { pass().quoted_text(bytes); }
  void quoted_text_end() override { pass().quoted_text_end(); }

 private:
  bool leads() const { return voice_ == 1; }
  // The flush comes first because it announces the waiting tone's voice; announced earlier, this
  // event would be credited to that voice.
  EventSink& pass() {
    merged_.before(time_);
    merged_.announce(voice_);
    return merged_.to();
  }

  Restepper& merged_;
  int voice_;
  std::int64_t time_ = 0;
};

// Reads the spools side by side into `merged`. False when a spool failed.
bool merge_spools(std::vector<std::unique_ptr<EventSpool>>& spools, Restepper& merged,
                  EventPlace* place) {
  std::vector<std::unique_ptr<VoiceTap>> taps;
  for (std::size_t i = 0; i < spools.size(); ++i) {
    taps.push_back(std::make_unique<VoiceTap>(merged, static_cast<int>(i) + 1));
  }
  std::vector<bool> done(spools.size(), false);
  bool ok = true;
  std::int64_t end = 0;
  for (;;) {
    // The voice that stands earliest, and the one after it.
    std::size_t first = spools.size();
    std::size_t next = spools.size();
    for (std::size_t i = 0; i < spools.size(); ++i) {
      if (done[i]) continue;
      // The strict comparison keeps the lower voice on a tie. With clocks at 96, 48 and 48, the
      // second voice becomes first and the third next.
      if (first == spools.size() || taps[i]->time() < taps[first]->time()) {
        next = first;
        first = i;
      } else if (next == spools.size() || taps[i]->time() < taps[next]->time()) {
        next = i;
      }
    }
    if (first == spools.size()) break;
    bool stopped = false;
    // The other clocks stand still during a turn, so comparing with `next` is enough. The test
    // agrees with the choice above, ties included, so it holds at the start of a turn; if the two
    // disagreed, the loop could pick the same voice again without moving on. `stopped` tells a
    // voice that gave way from one that is through.
    const auto goes_on = [&] {
      if (next == spools.size()) return true;
      const std::int64_t at = taps[first]->time();
      const std::int64_t other = taps[next]->time();
      stopped = !(at < other || (at == other && first < next));
      return !stopped;
    };
    // The replay stands before `&& ok` so that an earlier failure does not skip the remaining
    // voices.
    ok = spools[first]->replay_while(*taps[first], goes_on, place) && ok;
    if (!stopped) {
      done[first] = true;
      end = std::max(end, taps[first]->time());
    }
  }
  // No event follows the last tone, so it reaches to the latest end of any voice.
  merged.flush(end);
  return ok;
}

}  // namespace

// The pointers lead into `part`, which must outlive the list and stay unchanged.
std::vector<const PiecePart*> voices_of(const PiecePart& part) {
  std::vector<const PiecePart*> voices{&part};
  for (const PiecePart& voice : part.voices) voices.push_back(&voice);
  return voices;
}

CompileTurn voice_compile(const PiecePart& voice, const CompileTurn& compile_turn) {
  if (voice.voice == 1 || !voice.form.empty()) return compile_turn;
  // The returned function refers to `voice` and `compile_turn` without copying them, so both must
  // outlive it.
  return [&voice, &compile_turn](ByteSource& source, const FormTurn* turn, EventSink& sink) {
    if (turn != nullptr) return compile_turn(source, turn, sink);
    FormTurn whole;
    whole.section = voice.source;
    whole.source = voice.source;
    whole.path = voice.path;
    whole.line = voice.line;
    return compile_turn(source, &whole, sink);
  };
}

PartPlayed play_voices(const PiecePart& part, PartSources& sources, EventSink& sink,
                       EventPlace* place, const CompileTurn& compile_turn, VoiceListener* listener,
                       const VoiceHears& voice_hears) {
  if (part.voices.empty()) {
    if (listener != nullptr) listener->voice_begins(1);
    return play_part(part, sources, sink, place, compile_turn);
  }
  std::vector<std::unique_ptr<EventSpool>> spools;
  PartPlayed played;
  for (const PiecePart* voice : voices_of(part)) {
    spools.push_back(std::make_unique<EventSpool>(place));
    EventSink* extra = voice->voice > 1 && voice_hears ? voice_hears(*voice) : nullptr;
    FanoutSink both{spools.back().get(), extra};
    const PartPlayed one =
        play_part(*voice, sources, both, place, voice_compile(*voice, compile_turn));
    // Nothing has reached `sink` yet, so an unreadable voice leaves it without any event of the
    // part.
    if (!one.readable) return one;
    // A voice that was not accepted is still merged; the result just records it.
    played.accepted = played.accepted && one.accepted;
  }
  Restepper merged(sink, place, listener);
  if (!merge_spools(spools, merged, place)) played.readable = false;
  return played;
}

}  // namespace nuvor
