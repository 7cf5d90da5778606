#include "formats/midi/midi_writer.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "formats/midi/midi_mark.hpp"

namespace nuvor {

namespace {

// A MIDI variable-length number: seven bits a byte, the most significant
// first, every byte but the last with its top bit set. Returns the byte count.
constexpr int kMaxVarlen = 5;
int encode_varlen(std::uint32_t value, unsigned char (&out)[kMaxVarlen]) {
  unsigned char groups[kMaxVarlen];
  int n = 0;
  do {
    groups[n++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  for (int i = 0; i < n; ++i) {
    out[i] = static_cast<unsigned char>(groups[n - 1 - i] | (i < n - 1 ? 0x80 : 0));
  }
  return n;
}

constexpr unsigned char kNoteOn = 0x90;   // channel 1; the low four bits give the channel
constexpr unsigned char kNoteOff = 0x80;  // channel 1
constexpr unsigned char kControlChange = 0xB0;
constexpr unsigned char kProgramChange = 0xC0;
constexpr unsigned char kChannelVolume = 7;
constexpr unsigned char kPan = 10;
constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kText = 0x01;
constexpr unsigned char kTrackName = 0x03;
constexpr unsigned char kEndOfTrack = 0x2F;
constexpr unsigned char kSetTempo = 0x51;
constexpr unsigned char kTimeSignature = 0x58;
constexpr unsigned char kKeySignature = 0x59;

// A delta time holds at most 28 bits.
constexpr std::int64_t kMaxDelta = 0x0FFFFFFF;
// The slowest tempo whose microseconds per quarter note fit in 24 bits.
constexpr std::int16_t kSlowestTempo = 4;
constexpr std::int16_t kDefaultTempo = 120;

std::size_t varlen_size(std::size_t value) {
  std::size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}

}  // namespace

MidiTiming midi_timing(std::int16_t whole_ticks) {
  const int whole = whole_ticks > 0 ? whole_ticks : 192;
  const int common = std::gcd(whole, 4);
  MidiTiming timing;
  timing.ticks_per_quarter = static_cast<std::uint16_t>(whole / common);
  timing.scale = 4 / common;
  return timing;
}

std::array<char, 22> midi_file_head(const MidiTiming& timing, std::uint32_t track_bytes) {
  std::array<char, 22> head{'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                            1,   0,   0,   'M', 'T', 'r', 'k', 0, 0, 0, 0};
  head[12] = static_cast<char>(timing.ticks_per_quarter >> 8);
  head[13] = static_cast<char>(timing.ticks_per_quarter & 0xFF);
  for (int i = 0; i < 4; ++i) {
    head[18 + i] = static_cast<char>((track_bytes >> (24 - 8 * i)) & 0xFF);
  }
  return head;
}

MidiTrackWriter::MidiTrackWriter(ByteSink& track, TextWriter& warnings, std::int16_t whole_ticks,
                                 const MidiTrackOptions& options)
    : track_(track),
      warnings_(warnings),
      timing_(midi_timing(whole_ticks)),
      note_on_(static_cast<unsigned char>(kNoteOn | (options.channel & 0x0F))),
      note_off_(static_cast<unsigned char>(kNoteOff | (options.channel & 0x0F))),
      transpose_(options.transpose),
      notes_(options.notes),
      settings_(options.settings),
      texts_(options.texts),
      default_tempo_due_(options.settings) {
  write_track_head(options);
}

// The name and the channel's set-up, before anything else at time 0.
void MidiTrackWriter::write_track_head(const MidiTrackOptions& options) {
  if (options.mark) {
    for (char c : kMidiMarkEvent) put(static_cast<unsigned char>(c));
  }
  if (!options.track_name.empty()) {
    write_delta(0);
    put(kMeta);
    put(kTrackName);
    put_varlen(static_cast<std::uint32_t>(options.track_name.size()));
    for (char c : options.track_name) put(static_cast<unsigned char>(c));
  }
  const unsigned char channel = options.channel & 0x0F;
  if (options.program >= 0 && options.program < kPitches) {
    write_delta(0);
    put(static_cast<unsigned char>(kProgramChange | channel));
    put(static_cast<unsigned char>(options.program));
  }
  const std::pair<unsigned char, std::int16_t> controllers[] = {{kChannelVolume, options.volume},
                                                                {kPan, options.pan}};
  for (const auto& [controller, value] : controllers) {
    if (value < 0 || value >= kPitches) continue;
    write_delta(0);
    put(static_cast<unsigned char>(kControlChange | channel));
    put(controller);
    put(static_cast<unsigned char>(value));
  }
}

void MidiTrackWriter::note(std::int16_t written, std::int16_t step, std::int16_t gate,
                           std::int16_t velocity, bool) {
  // Moved by the part's transposition, kept within 16 bits for the warning.
  const auto note = static_cast<std::int16_t>(std::clamp(written + transpose_, -32768, 32767));
  if (!notes_) {
    // A track of settings only: the notes just take their time.
  } else if (note < 0 || note >= kPitches) {
    warn_once(note);
  } else if (gate > 0 && velocity > 0) {
    const auto pitch = static_cast<std::uint8_t>(note);
    if (on_velocity_[pitch] == 0) {
      // A note of this pitch still sounding from before ends now.
      if (offs_.contains(pitch) && offs_.due(pitch) > now_) offs_.set(pitch, now_);
      on_order_[static_cast<std::size_t>(on_count_++)] = pitch;
    }
    // A second start at the same instant replaces the first, which would
    // have lasted no time at all.
    on_velocity_[pitch] = static_cast<std::uint8_t>(std::min<std::int16_t>(velocity, 127));
    on_gate_[pitch] = gate;
  }
  advance(step);
}

void MidiTrackWriter::pause(std::int16_t step, std::int16_t) {
  advance(step);
}

void MidiTrackWriter::bar(std::int16_t number, std::int16_t) {
  bar_number_ = number;
}

void MidiTrackWriter::key_signature(std::int16_t count, bool sharps) {
  if (!settings_) return;
  if (count < 0 || count > 7) {
    begin_warning();
    warnings_.write("MIDI: key signature of ");
    warnings_.write_int(count);
    warnings_.write(sharps ? " sharps" : " flats");
    // The listing's count wraps at 16 bits (":#65535:" gives -1 sharps);
    // a MIDI key signature holds 0 to 7 of either.
    warnings_.write(count < 0 ? " left out: a count below 0 is no key\n"
                              : " left out: a MIDI key holds at most 7\n");
    return;
  }
  const auto accidentals = static_cast<std::int8_t>(sharps ? count : -count);
  const unsigned char data[2] = {static_cast<unsigned char>(accidentals), 0};  // major
  hold_meta(kKeySignature, data, sizeof data);
}

void MidiTrackWriter::time_signature(std::int16_t numerator, std::int16_t denominator) {
  if (!settings_) return;
  const bool power_of_two = denominator > 0 && (denominator & (denominator - 1)) == 0;
  if (!power_of_two || numerator < 1 || numerator > 255) {
    begin_warning();
    warnings_.write("MIDI: TIME ");
    warnings_.write_int(numerator);
    warnings_.put('/');
    warnings_.write_int(denominator);
    warnings_.write(power_of_two ? " left out: the numerator must be 1 to 255\n"
                                 : " left out: the denominator is not a power of two\n");
    return;
  }
  unsigned char exponent = 0;
  while ((1 << exponent) < denominator) ++exponent;
  // MIDI clocks (24 to the quarter note) per beat of the denominator's value.
  const int clocks = std::max(1, 96 / denominator);
  const unsigned char data[4] = {static_cast<unsigned char>(numerator), exponent,
                                 static_cast<unsigned char>(clocks), 8};
  hold_meta(kTimeSignature, data, sizeof data);
}

void MidiTrackWriter::tempo(std::int16_t tempo) {
  if (!settings_) return;
  if (tempo < kSlowestTempo) {
    begin_warning();
    warnings_.write("MIDI: TEMPO ");
    warnings_.write_int(tempo);
    warnings_.write(" left out: the slowest MIDI tempo is 4 quarter notes a minute\n");
    return;
  }
  // Microseconds per quarter note, to the nearest.
  const std::uint32_t micros =
      (60'000'000u + static_cast<std::uint32_t>(tempo) / 2) / static_cast<std::uint32_t>(tempo);
  const unsigned char data[3] = {static_cast<unsigned char>(micros >> 16),
                                 static_cast<unsigned char>((micros >> 8) & 0xFF),
                                 static_cast<unsigned char>(micros & 0xFF)};
  hold_meta(kSetTempo, data, sizeof data);
  instant_has_tempo_ = true;
}

void MidiTrackWriter::quoted_text(std::string_view bytes) {
  if (!texts_) return;
  while (!bytes.empty()) {
    if (text_len_ == kTextChunk) flush_text();
    const std::size_t n = std::min(bytes.size(), kTextChunk - text_len_);
    std::memcpy(text_.data() + text_len_, bytes.data(), n);
    text_len_ += n;
    bytes.remove_prefix(n);
  }
}

void MidiTrackWriter::quoted_text_end() {
  flush_text();
}

bool MidiTrackWriter::finish() {
  flush_text();
  close_instant();
  write_offs_until(std::numeric_limits<std::int64_t>::max(), true);
  // The track lasts to the end of the last step, so a closing rest is kept.
  write_delta(std::max(now_, last_listing_time_));
  put(kMeta);
  put(kEndOfTrack);
  put(0);
  flush_out();
  if (track_bytes() > std::numeric_limits<std::uint32_t>::max()) {
    begin_warning();
    warnings_.write("MIDI: the track is longer than a MIDI file can hold\n");
    return false;
  }
  return !failed_;
}

// Time moves on by `step` ticks; a step of 0 or less keeps the instant open
// (the tones of a chord).
void MidiTrackWriter::advance(std::int16_t step) {
  if (step <= 0) return;
  flush_text();
  close_instant();
  const std::int64_t next = now_ + step;
  write_offs_until(next, false);
  now_ = next;
}

// Writes what the present instant holds: note-offs, meta events, note-ons.
void MidiTrackWriter::close_instant() {
  write_offs_until(now_, true);
  write_held_metas();
  for (int i = 0; i < on_count_; ++i) {
    const std::uint8_t pitch = on_order_[static_cast<std::size_t>(i)];
    write_delta(now_);
    put(note_on_);
    put(pitch);
    put(on_velocity_[pitch]);
    offs_.set(pitch, now_ + on_gate_[pitch]);
    on_velocity_[pitch] = 0;
  }
  on_count_ = 0;
}

// Writes, in time order (ties by pitch), every note-off due before `limit`,
// or at it too when `inclusive`.
void MidiTrackWriter::write_offs_until(std::int64_t limit, bool inclusive) {
  while (!offs_.empty()) {
    const std::int64_t due = offs_.first_time();
    if (due > limit || (due == limit && !inclusive)) break;
    write_delta(due);
    put(note_off_);
    put(offs_.first_pitch());
    put(0);
    offs_.pop();
  }
}

// Each held meta event starts with a delta of 0; the first one's delta is
// replaced by the real one when they are written.
void MidiTrackWriter::write_held_metas() {
  if (default_tempo_due_) {
    // Only ever true for the first instant, time 0.
    default_tempo_due_ = false;
    if (!instant_has_tempo_) {
      const std::uint32_t micros = 60'000'000u / kDefaultTempo;
      write_delta(now_);
      for (unsigned char byte : {kMeta, kSetTempo, static_cast<unsigned char>(3),
                                 static_cast<unsigned char>(micros >> 16),
                                 static_cast<unsigned char>((micros >> 8) & 0xFF),
                                 static_cast<unsigned char>(micros & 0xFF)}) {
        put(byte);
      }
    }
  }
  instant_has_tempo_ = false;
  if (meta_len_ == 0 && spilled_metas_.empty()) return;
  write_delta(now_);
  std::size_t from = 1;  // the first held delta is the one just written
  if (!spilled_metas_.empty()) {
    write_spilled_metas();
    from = 0;
  }
  for (std::size_t i = from; i < meta_len_; ++i) put(meta_[i]);
  meta_len_ = 0;
}

void MidiTrackWriter::write_spilled_metas() {
  if (!spilled_metas_.start_reading()) failed_ = true;
  char piece[1024];
  bool first = true;
  while (const std::size_t n = spilled_metas_.read(piece, sizeof piece)) {
    for (std::size_t i = first ? 1 : 0; i < n; ++i) put(static_cast<unsigned char>(piece[i]));
    first = false;
  }
  if (spilled_metas_.failed()) failed_ = true;
  spilled_metas_.clear();
}

void MidiTrackWriter::hold_meta(std::uint8_t type, const unsigned char* data, std::size_t size) {
  const std::size_t record = 3 + varlen_size(size) + size;
  if (meta_len_ + record > kMetaCapacity) {
    if (!spilled_metas_.append(reinterpret_cast<const char*>(meta_.data()), meta_len_)) {
      failed_ = true;
    }
    meta_len_ = 0;
  }
  meta_[meta_len_++] = 0;
  meta_[meta_len_++] = kMeta;
  meta_[meta_len_++] = type;
  unsigned char length[kMaxVarlen];
  const int n = encode_varlen(static_cast<std::uint32_t>(size), length);
  std::memcpy(meta_.data() + meta_len_, length, static_cast<std::size_t>(n));
  meta_len_ += static_cast<std::size_t>(n);
  std::memcpy(meta_.data() + meta_len_, data, size);
  meta_len_ += size;
}

void MidiTrackWriter::flush_text() {
  if (text_len_ == 0) return;
  hold_meta(kText, text_.data(), text_len_);
  text_len_ = 0;
}

void MidiTrackWriter::write_delta(std::int64_t listing_time) {
  const std::int64_t file_time = listing_time * timing_.scale;
  std::int64_t delta = file_time - last_file_time_;
  // A silence longer than a delta can hold is bridged by empty text events.
  while (delta > kMaxDelta) {
    put_varlen(static_cast<std::uint32_t>(kMaxDelta));
    put(kMeta);
    put(kText);
    put(0);
    delta -= kMaxDelta;
  }
  put_varlen(static_cast<std::uint32_t>(delta));
  last_file_time_ = file_time;
  last_listing_time_ = listing_time;
}

void MidiTrackWriter::put(unsigned char byte) {
  if (out_len_ == kOutCapacity) flush_out();
  out_[out_len_++] = static_cast<char>(byte);
}

void MidiTrackWriter::put_varlen(std::uint32_t value) {
  unsigned char bytes[kMaxVarlen];
  const int n = encode_varlen(value, bytes);
  for (int i = 0; i < n; ++i) put(bytes[i]);
}

void MidiTrackWriter::flush_out() {
  if (out_len_ == 0) return;
  if (!track_.write(out_.data(), out_len_)) failed_ = true;
  written_ += out_len_;
  out_len_ = 0;
}

void MidiTrackWriter::place_warnings(std::string_view file, const EventPlace* places) {
  warning_file_ = file;
  warning_places_ = places;
}

void MidiTrackWriter::begin_warning() {
  if (warning_file_.empty()) return;
  warnings_.write(warning_file_);
  if (warning_places_ != nullptr && warning_places_->element.known()) {
    warnings_.put(':');
    warnings_.write_int(warning_places_->element.line);
    warnings_.put(':');
    warnings_.write_int(warning_places_->element.column);
  }
  warnings_.write(": warning: ");
}

void MidiTrackWriter::warn_once(std::int16_t note) {
  const auto index = static_cast<std::uint16_t>(note);
  if (warned_notes_.test(index)) return;
  warned_notes_.set(index);
  begin_warning();
  warnings_.write("MIDI: note ");
  warnings_.write_int(note);
  warnings_.write(" in bar ");
  warnings_.write_int(bar_number_);
  warnings_.write(note < 0 ? " is below 0" : " is above 127");
  warnings_.write(", left out (and every later one of that number)\n");
}

}  // namespace nuvor
