/*
 * Turns one stored record back into the sink call it came from: the kind byte picks the method,
 * and the numbers are read in the order the recorder wrote them.
 */
#include "events/event_records.hpp"

namespace nuvor::event_records {

void hand_on(const char* record, const char* text, EventSink& sink) {
  const auto n = [record](int index) { return number_at(record, index); };
  switch (record[0]) {
    case kNoteFlat:
    case kNoteSharp:
      sink.note(n(0), n(1), n(2), n(3), record[0] == kNoteSharp);
      break;
    case kPause:
      sink.pause(n(0), n(1));
      break;
    case kBar:
      sink.bar(n(0), n(1));
      break;
    case kKeyFlats:
    case kKeySharps:
      sink.key_signature(n(0), record[0] == kKeySharps);
      break;
    case kTime:
      sink.time_signature(n(0), n(1));
      break;
    case kVolume:
      sink.volume(n(0));
      break;
    case kTempo:
      sink.tempo(n(0));
      break;
    case kText:
      // The view points into the caller's buffer, so it holds only while `text` does; its length
      // is the record's first number.
      sink.quoted_text(std::string_view(text, text_size(record)));
      break;
    case kTextEnd:
      sink.quoted_text_end();
      break;
    case kTupletBegin:
      sink.tuplet_begin(n(0), n(1));
      break;
    case kTupletEnd:
      sink.tuplet_end();
      break;
  }
}

}  // namespace nuvor::event_records
