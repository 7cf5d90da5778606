// The MIDI file reader and the converter behind mid2nvs: any bytes, read as
// a MIDI file exactly and on a grid with triplets; nothing may crash, read
// past the input or hang, and a file that is refused says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/midi_import/midi_import.hpp"
#include "io/byte_io.hpp"

namespace {

class Dropping final : public nuvor::import::PartOutputs {
 public:
  nuvor::ByteSink& open_part(int, const nuvor::import::PartInfo&) override { return sink_; }

 private:
  nuvor::NullSink sink_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  for (const int grid : {0, 16}) {
    nuvor::import::ImportSettings settings;
    settings.grid = grid;
    settings.triplets = grid != 0;
    settings.header = "fuzz";
    Dropping outputs;
    nuvor::import::CollectedMessages messages;
    const nuvor::import::ImportResult result =
        nuvor::import::import_midi(bytes, settings, outputs, messages);
    if (result.error.empty() && result.parts.empty() && result.notes != 0) std::abort();
  }
  return 0;
}
