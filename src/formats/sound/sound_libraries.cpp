#include "formats/sound/sound_libraries.hpp"

#include <dlfcn.h>

#include <cstring>

namespace nuvor {

namespace {

// What loading a library came to: its calls, or why there are none.
template <typename Calls>
struct Loaded {
  Calls calls{};
  std::string problem;
};

// Looks `name` up in `library` into `slot`; false, with the reason, when the
// library lacks it (a version older than the header's).
template <typename Call>
bool bind(void* library, const char* name, Call& slot, std::string& problem) {
  void* address = ::dlsym(library, name);
  if (address == nullptr) {
    problem = std::string("the library has no ") + name;
    return false;
  }
  static_assert(sizeof slot == sizeof address);
  std::memcpy(&slot, &address, sizeof slot);
  return true;
}

// Opens a library by the name the dynamic loader knows it by, searched for
// where the loader searches. It is never unloaded: GLib, which FluidSynth
// starts, can't be taken out of a running process.
void* open_library(const char* soname, std::string& problem) {
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* why = ::dlerror();
    problem = std::string("can't load ") + soname + ": " + (why != nullptr ? why : "not found");
  }
  return library;
}

// Opens the library and looks up every call `bind_all` asks for.
template <typename Calls, typename BindAll>
Loaded<Calls> load(const char* soname, BindAll bind_all) {
  Loaded<Calls> loaded;
  void* library = open_library(soname, loaded.problem);
  if (library != nullptr && !bind_all(library, loaded.calls, loaded.problem)) {
    loaded.problem = std::string(soname) + ": " + loaded.problem;
  }
  return loaded;
}

Loaded<FluidSynthCalls> load_fluidsynth() {
  return load<FluidSynthCalls>(
      NUVOR_FLUIDSYNTH_SONAME, [](void* library, FluidSynthCalls& c, std::string& p) {
        return bind(library, "fluid_set_log_function", c.set_log_function, p) &&
               bind(library, "new_fluid_settings", c.new_settings, p) &&
               bind(library, "delete_fluid_settings", c.delete_settings, p) &&
               bind(library, "fluid_settings_setnum", c.settings_setnum, p) &&
               bind(library, "fluid_settings_setint", c.settings_setint, p) &&
               bind(library, "new_fluid_synth", c.new_synth, p) &&
               bind(library, "delete_fluid_synth", c.delete_synth, p) &&
               bind(library, "fluid_synth_sfload", c.sfload, p) &&
               bind(library, "fluid_synth_noteon", c.noteon, p) &&
               bind(library, "fluid_synth_noteoff", c.noteoff, p) &&
               bind(library, "fluid_synth_program_change", c.program_change, p) &&
               bind(library, "fluid_synth_cc", c.cc, p) &&
               bind(library, "fluid_synth_write_float", c.write_float, p) &&
               bind(library, "fluid_synth_get_active_voice_count", c.active_voice_count, p);
      });
}

Loaded<SndfileCalls> load_sndfile() {
  return load<SndfileCalls>(
      NUVOR_SNDFILE_SONAME, [](void* library, SndfileCalls& c, std::string& p) {
        return bind(library, "sf_open", c.open, p) && bind(library, "sf_open_fd", c.open_fd, p) &&
               bind(library, "sf_strerror", c.strerror, p) &&
               bind(library, "sf_set_string", c.set_string, p) &&
               bind(library, "sf_command", c.command, p) &&
               bind(library, "sf_writef_float", c.writef_float, p) &&
               bind(library, "sf_close", c.close, p);
      });
}

template <typename Calls>
const Calls* calls_of(const Loaded<Calls>& loaded, std::string& problem) {
  if (!loaded.problem.empty()) {
    problem = loaded.problem;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace

// Each is loaded once, on first use (a function's static is initialised by
// one thread while others wait), and never changes afterwards.
const FluidSynthCalls* fluidsynth_calls(std::string& problem) {
  static const Loaded<FluidSynthCalls> loaded = load_fluidsynth();
  return calls_of(loaded, problem);
}

const SndfileCalls* sndfile_calls(std::string& problem) {
  static const Loaded<SndfileCalls> loaded = load_sndfile();
  return calls_of(loaded, problem);
}

}  // namespace nuvor
