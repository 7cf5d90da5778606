/*
 * Gives each kind of output of a piece one function of the same shape, from a PieceWriterSetup to
 * a PieceWritten whose empty problem means success. The MIDI output and the sound outputs take the
 * MIDI file already held in the setup, so it must be complete before they run. The score, PDF,
 * roll, events and page outputs are made from the piece itself, within the setup's section.
 */
#include "piece/piece_writers.hpp"

#include "formats/pdf/score_pdf.hpp"
#include "formats/roll/roll_picture_files.hpp"
#include "formats/sound/sound_file_writer.hpp"

namespace nuvor {

namespace {

// A problem of the piece's own writers ("can't read band/bass.NVS") is the
// whole message; only a failed write names the output after it.
PieceWritten said(std::string problem) {
  PieceWritten written;
  // Worked out before the text is moved away below. An empty text and "can't write" give false,
  // "can't read band/bass.NVS" gives true; the match is exact, so the writers must keep that
  // wording.
  written.says_all = !problem.empty() && problem != "can't write";
  written.problem = std::move(problem);
  return written;
}

// Dereferences the setup's audio settings, so they must be set for a sound output.
PieceWritten write_sound(AudioEncoding encoding, PieceWriterSetup& setup) {
  PieceWritten written;
  written.problem = write_sound_of_midi_file(encoding, setup.file, setup.midi.fd(), *setup.audio,
                                             written.details);
  return written;
}

}  // namespace

PieceWritten write_piece_midi_output(PieceWriterSetup& setup) {
  PieceWritten written;
  if (!setup.midi.copy_to(setup.file)) written.problem = "can't write";
  return written;
}

PieceWritten write_piece_score_output(PieceWriterSetup& setup) {
  return said(write_piece_score_file(setup.piece, setup.file, setup.warnings, setup.whole_ticks,
                                     setup.section));
}

PieceWritten write_piece_pdf_output(PieceWriterSetup& setup) {
  PieceWritten written;
  // The score is written into the sink that engrave_score() hands over, not into the output file,
  // which receives the engraved result.
  written.problem = engrave_score(
      [&setup](ByteSink& score) {
        return write_piece_score_file(setup.piece, score, setup.warnings, setup.whole_ticks,
                                      setup.section);
      },
      setup.file);
  return written;
}

PieceWritten write_piece_roll_output(PieceWriterSetup& setup) {
  // Its further pictures are outputs of the group too, open until it
  // commits.
  auto pictures = std::make_shared<RollPictureFiles>(setup.file, setup.place);
  const std::string problem = write_piece_roll_file(setup.piece, *pictures, setup.warnings,
                                                    setup.whole_ticks, setup.section);
  // A picture file's own problem is looked at first, as it says more than the roll's result, which
  // would otherwise hide which file failed.
  if (!pictures->problem().empty()) {
    PieceWritten written;
    written.problem = pictures->problem() +
                      "; nothing was written: it is a picture of the piano roll " +
                      setup.place.name;
    written.says_all = true;
    written.held_open = std::move(pictures);
    return written;
  }
  PieceWritten written = said(problem);
  // Asked for before the move below, which leaves `pictures` empty.
  written.further = pictures->further_files();
  // Shared ownership passes to the result, so the picture files outlive this function.
  written.held_open = std::move(pictures);
  return written;
}

PieceWritten write_piece_events_output(PieceWriterSetup& setup) {
  return said(write_piece_events_file(setup.piece, setup.file, setup.whole_ticks, setup.section));
}

PieceWritten write_piece_page_output(PieceWriterSetup& setup) {
  return said(write_piece_page_file(setup.piece, setup.file, setup.warnings, setup.whole_ticks,
                                    setup.section));
}

PieceWritten write_piece_wav_output(PieceWriterSetup& setup) {
  return write_sound(AudioEncoding::kWav, setup);
}

PieceWritten write_piece_flac_output(PieceWriterSetup& setup) {
  return write_sound(AudioEncoding::kFlac, setup);
}

PieceWritten write_piece_ogg_output(PieceWriterSetup& setup) {
  return write_sound(AudioEncoding::kOggVorbis, setup);
}

}  // namespace nuvor
