/*
 * Turns the command line into one plan that the runner carries out. Options are parsed first; a
 * problem, a call for help or the version, or an unusable DEV ends the planning early, with the
 * action saying which. Otherwise the run-wide options are copied over and each source gets its
 * opened name, its outputs and then the layers those outputs need.
 */
#include "programs/nvs2mid_plan.hpp"

#include <algorithm>
#include <cctype>

#include "compile/command_line.hpp"
#include "outputs/format_registry.hpp"
#include "piece/piece_file.hpp"

namespace nuvor {

namespace {

// The outputs of one source: those asked for, or the MIDI file next to it.
std::vector<OutputRequest> outputs_for(const Nvs2midOptions& options, const std::string& source) {
  // Every source gets this same list; outputs_allowed later refuses a file name that an earlier
  // source has written.
  if (!options.outputs.empty()) return options.outputs;
  const OutputFormatInfo& format = format_info(kDefaultFormat);
  return {{nvs2mid_output_name(source, format.extensions[0]), format.format}};
}

bool any_output(const std::vector<OutputRequest>& outputs,
                bool (*needs)(const OutputFormatInfo& format)) {
  return std::any_of(outputs.begin(), outputs.end(), [needs](const OutputRequest& output) {
    return needs(format_info(output.format));
  });
}

SinkPlan sinks_for(const Nvs2midOptions& options, const std::vector<OutputRequest>& outputs) {
  SinkPlan sinks;
  // Bars count from 1 and 0 leaves an end open, so --to-bar 8 alone gives 0 and 8, still a
  // section.
  sinks.section = options.from_bar > 0 || options.to_bar > 0;
  sinks.from_bar = options.from_bar;
  sinks.to_bar = options.to_bar;
  // The bar check reports each bar at its bar line, in order among the
  // writers' warnings.
  sinks.places = sinks.section || options.check ||
                 any_output(outputs, [](const OutputFormatInfo& format) { return format.places; });
  sinks.source_text =
      any_output(outputs, [](const OutputFormatInfo& format) { return format.source_text; });
  sinks.bar_check = options.check;
  sinks.summary = !options.quiet;
  return sinks;
}

}  // namespace

bool compiled_among_several(std::string_view name) {
  if (name == kStandardStream || is_piece_file(name)) return true;
  constexpr std::string_view kSource = ".nvs";
  // The name must be longer than the ending, so ".nvs" alone is no source; this also keeps the
  // subtraction below from wrapping.
  if (name.size() <= kSource.size()) return false;
  const std::string_view end = name.substr(name.size() - kSource.size());
  for (std::size_t i = 0; i < kSource.size(); ++i) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(end[i])) != kSource[i]) return false;
  }
  return true;
}

Nvs2midPlan plan_nvs2mid(int argc, const char* const* argv, const char* dev,
                         bool (*colour_messages)(ColorMode mode)) {
  Nvs2midPlan plan;
  Nvs2midOptions options;
  plan.problem = parse_nvs2mid_options(argc, argv, options);
  if (!plan.problem.empty()) {
    plan.action = Nvs2midPlan::Action::kRefuse;
    plan.try_help = true;
    return plan;
  }
  // Answered before DEV is looked at, so a bad DEV can't block help; help wins when both are asked
  // for.
  if (options.help || options.version) {
    plan.action = options.help ? Nvs2midPlan::Action::kHelp : Nvs2midPlan::Action::kVersion;
    return plan;
  }
  plan.whole_ticks = start_ticks(dev);
  if (plan.whole_ticks <= 0) {
    plan.action = Nvs2midPlan::Action::kRefuse;
    plan.problem = "DEV gives " + std::to_string(plan.whole_ticks) +
                   " ticks per whole note; a MIDI file needs a positive number";
    return plan;
  }
  plan.color = colour_messages(options.color);
  plan.force = options.force;
  plan.quiet = options.quiet;
  plan.hints = options.hints;
  plan.audio = options.audio;
  plan.parts_from = options.parts_from;
  plan.live = options.live;
  plan.watch = options.watch;
  plan.port = options.port;
  // One source is compiled whatever its name, as nuvor compiles one; among
  // several (a shell's *), only sources and piece files are.
  const bool several = options.sources.size() > 1;
  for (const std::string& argument : options.sources) {
    SourcePlan source;
    source.name = nvs2mid_source_name(argument);
    // The test sees the completed name: "waltz" has become "waltz.NVS" and is kept, while
    // "notes.txt" is skipped.
    if (several && !compiled_among_several(source.name)) {
      plan.skipped.push_back(source.name);
      continue;
    }
    source.piece = is_piece_file(source.name);
    source.outputs = outputs_for(options, source.name);
    // Needs the outputs set just above, since their formats decide the layers.
    source.sinks = sinks_for(options, source.outputs);
    plan.sources.push_back(std::move(source));
  }
  return plan;
}

}  // namespace nuvor
