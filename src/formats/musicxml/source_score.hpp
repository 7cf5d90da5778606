// The score of a single source, as nvs2mid (and its page in the browser)
// writes it: the compile's events are surveyed (score_survey.hpp) and kept
// in a spool, and the score is written from the spool once the survey has
// fixed the clef, the divisions and the title. The part is a piano on
// channel 1; the title is the source's own (its first quoted line) or, when
// it gives none, its file name without folders and extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "core/fanout_sink.hpp"
#include "events/event_spool.hpp"
#include "formats/musicxml/score_survey.hpp"
#include "io/byte_io.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// "song" for "../songs/song.NVS"; "" for standard input ("-" or "<stdin>").
std::string score_title_for_file(std::string_view file_name);

class SourceScore {
 public:
  // With a `warning_file`, the score's warnings name it, with the place of
  // the event they are about when the compile keeps `places`: the events
  // wait in the spool with their places.
  SourceScore(std::int16_t whole_ticks, std::string file_title, std::string warning_file = {},
              const EventPlace* places = nullptr);
  SourceScore(const SourceScore&) = delete;
  SourceScore& operator=(const SourceScore&) = delete;

  EventSink& events() { return both_; }
  // Writes the score to `out`, what it cannot show to `warnings`. Returns
  // "" or what went wrong, as a clause the file's name follows.
  std::string write(ByteSink& out, TextWriter& warnings);

 private:
  std::int16_t whole_ticks_;
  std::string file_title_;
  std::string warning_file_;
  EventPlace place_;
  musicxml::ScoreSurvey survey_;
  EventSpool spool_;
  FanoutSink both_{&survey_, &spool_};
};

}  // namespace nuvor
