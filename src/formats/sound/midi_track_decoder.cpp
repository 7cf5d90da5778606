/*
 * Decodes a track with a state machine fed one byte at a time, so an event may be split anywhere
 * between two writes. Each event passes from its delta time to its status and then to its data or
 * length, and back to the next delta time. Completed events go to the listener from
 * channel_message() and meta_event(), at the tick summed so far.
 */
#include "formats/sound/midi_track_decoder.hpp"

namespace nuvor {

namespace {

constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kSysEx = 0xF0;
constexpr unsigned char kSysExContinued = 0xF7;
constexpr unsigned char kEndOfTrack = 0x2F;
constexpr unsigned char kSetTempo = 0x51;
constexpr int kMaxVarlenBytes = 4;

// Data bytes after a channel message's status byte.
int data_bytes(unsigned char status) {
  // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
  // messages two.
  const unsigned char kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

bool MidiTrackDecoder::write(const char* data, std::size_t size) {
  // Both flags are tested before every byte, since the listener may call stop() while an event is
  // being handed on.
  for (std::size_t i = 0; i < size && !ended_ && !stopped_; ++i) {
    take(static_cast<unsigned char>(data[i]));
  }
  return !stopped_;
}

void MidiTrackDecoder::take(unsigned char byte) {
  switch (state_) {
    case State::kDelta:
    case State::kLength:
      // Seven bits a byte, highest first, with the top bit set on all but the last: 0x83 0x60
      // gives 3 * 128 + 96 = 480.
      number_ = (number_ << 7) | (byte & 0x7F);
      if ((byte & 0x80) != 0 && ++number_bytes_ < kMaxVarlenBytes) return;
      // A fourth byte that still asks for more ends the number anyway, which keeps it within 28
      // bits.
      if ((byte & 0x80) != 0) malformed_ = true;
      number_bytes_ = 0;
      if (state_ == State::kDelta) {
        tick_ += number_;
        state_ = State::kStatus;
      } else {
        remaining_ = number_;
        meta_value_ = 0;
        const bool kept =
            status_ == kMeta && (meta_type_ == kSetTempo || meta_type_ == kEndOfTrack);
        state_ = kept ? State::kMetaData : State::kSkip;
        // With no data to wait for, the event must finish here, or the countdown in the data
        // states would wrap below 0. An end of track normally has length 0 and is reported from
        // here.
        if (remaining_ == 0) {
          if (state_ == State::kMetaData) meta_event();
          state_ = State::kDelta;
        }
      }
      number_ = 0;
      return;
    case State::kStatus:
      if (byte == kMeta) {
        status_ = kMeta;
        state_ = State::kMetaType;
        return;
      }
      if (byte == kSysEx || byte == kSysExContinued) {
        // Overwriting the status also ends running status: a data byte can't start the next event.
        status_ = byte;
        state_ = State::kLength;
        return;
      }
      data_count_ = 0;
      state_ = State::kData;
      if ((byte & 0x80) != 0) {
        status_ = byte;
        return;
      }
      // status_ is 0 before the first event and 0xF0 or more after a meta or system exclusive one.
      if ((status_ & 0x80) == 0 || status_ >= 0xF0) {
        malformed_ = true;  // a data byte with no status to run on
        state_ = State::kDelta;
        return;
      }
      [[fallthrough]];  // running status: this is the first data byte
    case State::kData:
      data_[data_count_++] = byte;
      if (data_count_ == data_bytes(status_)) {
        channel_message();
        state_ = State::kDelta;
      }
      return;
    case State::kMetaType:
      meta_type_ = byte;
      state_ = State::kLength;
      return;
    case State::kMetaData:
      meta_value_ = (meta_value_ << 8) | byte;
      if (--remaining_ == 0) {
        meta_event();
        state_ = State::kDelta;
      }
      return;
    case State::kSkip:
      if (--remaining_ == 0) state_ = State::kDelta;
      return;
  }
}

void MidiTrackDecoder::channel_message() {
  const int channel = status_ & 0x0F;
  switch (status_ & 0xF0) {
    case 0x80:
      // The release velocity is dropped, as listeners take velocity 0 for a note-off.
      listener_.note(tick_, channel, data_[0] & 0x7F, 0);
      break;
    case 0x90:
      listener_.note(tick_, channel, data_[0] & 0x7F, data_[1] & 0x7F);
      break;
    case 0xB0:
      listener_.control(tick_, channel, data_[0] & 0x7F, data_[1] & 0x7F);
      break;
    case 0xC0:
      listener_.program(tick_, channel, data_[0] & 0x7F);
      break;
    default:
      break;  // pressure and pitch bend: the writers make none
  }
}

void MidiTrackDecoder::meta_event() {
  if (meta_type_ == kEndOfTrack) {
    ended_ = true;
    listener_.end(tick_);
  } else if (meta_value_ > 0) {
    listener_.tempo(tick_, meta_value_ & 0xFFFFFF);
  }
}

}  // namespace nuvor
