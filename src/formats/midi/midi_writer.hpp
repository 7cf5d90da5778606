// The piece as a Standard MIDI File: format 0, one track, channel 1; or, with
// MidiTrackOptions, one track of a format 1 file of several parts.
//
// Listing time is the running sum of the steps: every note or pause starts
// where the steps before it end (a negative step counts as 0). A note sounds
// from its start for its gate. The writer turns that into MIDI events as the
// listing arrives, in constant memory whatever the length of the piece:
//
// - Events of one instant are held back until time moves on, so that at equal
//   times the note-offs come first, then the meta events (tempo, time, key,
//   text), then the note-ons.
// - At most one note per pitch sounds: when a pitch starts again while its
//   earlier note still sounds (a tie whose gate is longer than its step), the
//   earlier note ends at that moment. So at most 128 notes are ever pending.
// - A note with gate or velocity 0 (or less) writes nothing, and so does a
//   note number outside 0 to 127 (with one warning per number).
//
// The file header must give the track's length before the track, so the
// writer produces only the track body; midi_file_head() gives the 22 bytes
// that go in front once the body's length is known (nvs2mid writes them with
// a length of 0 first and fills the length in once the track is written;
// tests keep the body in memory).
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "formats/midi/note_off_queue.hpp"
#include "io/byte_io.hpp"
#include "io/source_place.hpp"
#include "io/spill_file.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// How listing ticks become file ticks. The file counts ticks per quarter
// note; a whole note of `whole_ticks` gives whole_ticks / 4 when that
// divides, otherwise every time is multiplied by `scale` so that nothing is
// rounded (97 ticks per whole note: scale 4, 97 ticks per quarter).
struct MidiTiming {
  std::uint16_t ticks_per_quarter = 48;
  std::int64_t scale = 1;
};
// `whole_ticks` must be positive; other values are read as 192.
MidiTiming midi_timing(std::int16_t whole_ticks);

// The header chunk and the track chunk's header for a body of `track_bytes`.
std::array<char, 22> midi_file_head(const MidiTiming& timing, std::uint32_t track_bytes);

// What one track of a file of several parts carries. The defaults give the
// single track of a format 0 file.
struct MidiTrackOptions {
  std::uint8_t channel = 0;    // 0 to 15: channels 1 to 16
  std::int16_t transpose = 0;  // semitones added to every note
  bool notes = true;           // note-ons and note-offs
  // Tempos (with the default tempo at the start), time and key signatures:
  // the first track of a format 1 file holds them for every track.
  bool settings = true;
  bool texts = true;            // quoted text as text events
  std::string_view track_name;  // a track-name event at time 0 unless empty
  std::int16_t program = -1;    // 0 to 127: a program change at time 0
  std::int16_t volume = -1;     // 0 to 127: channel volume (controller 7) at time 0
  std::int16_t pan = -1;        // 0 to 127: pan (controller 10, 64 the middle) at time 0
  // nvs2mid's mark (midi_mark.hpp) as the first event: the first track of
  // every file nvs2mid writes carries it.
  bool mark = false;
};

// The one track of a format 0 file as nvs2mid writes it: with the mark.
inline MidiTrackOptions marked_track() {
  MidiTrackOptions options;
  options.mark = true;
  return options;
}

class MidiTrackWriter final : public EventSink {
 public:
  // Writes the track body to `track`; warnings about what MIDI cannot hold go
  // to `warnings`. `whole_ticks` must be positive (others are read as 192).
  MidiTrackWriter(ByteSink& track, TextWriter& warnings, std::int16_t whole_ticks,
                  const MidiTrackOptions& options = {});
  MidiTrackWriter(const MidiTrackWriter&) = delete;
  MidiTrackWriter& operator=(const MidiTrackWriter&) = delete;

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t) override {}
  void tempo(std::int16_t tempo) override;
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view bytes) override;
  void quoted_text_end() override;

  // Ends every sounding note, writes end-of-track and hands everything to the
  // sink. Returns false when a write failed (the sink's, or that of meta
  // events held back in a temporary file) or the track grew beyond the 4 GiB
  // a track chunk can hold. Call once, after the compile.
  bool finish();

  const MidiTiming& timing() const { return timing_; }
  // Warnings then begin as compilers write them, "FILE:LINE:COL: warning: ",
  // at the place the compile leaves in `places` for the event being written
  // (just the file when `places` is nullptr or holds none). Without it, a
  // warning is a line of its own ("MIDI: ...").
  void place_warnings(std::string_view file, const EventPlace* places);
  // Bytes of the body so far (all of it after finish()).
  std::uint64_t track_bytes() const { return written_ + out_len_; }

 private:
  static constexpr int kPitches = 128;
  // Bytes of meta events one instant holds back in memory; more go on to a
  // temporary file until the instant closes (only a piece with kilobytes of
  // text at one instant gets there: every setting is a few bytes). Nothing
  // is written before its time, so the order at equal times always holds.
  static constexpr std::size_t kMetaCapacity = 8 * 1024;
  // Quoted text longer than this goes out as several text events.
  static constexpr std::size_t kTextChunk = 1024;
  static constexpr std::size_t kOutCapacity = 64 * 1024;

  void advance(std::int16_t step);
  void close_instant();
  void write_offs_until(std::int64_t limit, bool inclusive);
  void write_held_metas();
  void write_spilled_metas();
  void hold_meta(std::uint8_t type, const unsigned char* data, std::size_t size);
  void flush_text();
  void write_delta(std::int64_t listing_time);
  void put(unsigned char byte);
  void put_varlen(std::uint32_t value);
  void flush_out();
  void warn_once(std::int16_t note);
  void begin_warning();
  void write_track_head(const MidiTrackOptions& options);

  ByteSink& track_;
  TextWriter& warnings_;
  std::string warning_file_;  // "" until place_warnings()
  const EventPlace* warning_places_ = nullptr;
  MidiTiming timing_;
  unsigned char note_on_;
  unsigned char note_off_;
  std::int16_t transpose_;
  bool notes_;
  bool settings_;
  bool texts_;

  std::int64_t now_ = 0;                // listing ticks of the instant being collected
  std::int64_t last_file_time_ = 0;     // file ticks of the last event written
  std::int64_t last_listing_time_ = 0;  // listing ticks of the last event written

  // Notes whose note-on is written, by the time their note-off is due.
  NoteOffQueue offs_;
  // Note-ons of the instant being collected, in arrival order.
  std::array<std::uint8_t, kPitches> on_order_{};
  int on_count_ = 0;
  std::array<std::uint8_t, kPitches> on_velocity_{};  // 0: no note-on held
  std::array<std::int16_t, kPitches> on_gate_{};

  std::array<unsigned char, kMetaCapacity> meta_{};
  std::size_t meta_len_ = 0;
  SpillFile spilled_metas_;  // the instant's meta events before those in meta_
  bool instant_has_tempo_ = false;
  bool default_tempo_due_ = true;

  std::array<unsigned char, kTextChunk> text_{};
  std::size_t text_len_ = 0;

  std::int16_t bar_number_ = 1;
  std::bitset<65536> warned_notes_;  // indexed by the note number as unsigned

  std::array<char, kOutCapacity> out_{};
  std::size_t out_len_ = 0;
  std::uint64_t written_ = 0;
  bool failed_ = false;
};

}  // namespace nuvor
