/*
 * Runs the action of a rule known only at run time by indexing a compile-time table of per-rule
 * instantiations with its number.
 */
#include "parse/rule_actions.hpp"

#include <array>
#include <utility>

namespace nuvor {

namespace {

using Entry = i16 (*)(ActionContext&, const i16*, i16, const SourcePlace*);

template <std::size_t... R>
constexpr std::array<Entry, sizeof...(R)> make_entries(std::index_sequence<R...>) {
  // R counts up from 0, so slot 5 holds rule 5's instantiation.
  return {&run_action<static_cast<Rule>(R)>...};
}

constexpr std::array<Entry, parse::kRuleCount> kEntries =
    make_entries(std::make_index_sequence<parse::kRuleCount>{});

}  // namespace

i16 run_action(Rule rule, ActionContext& c, const i16* values_end, i16 preset,
               const SourcePlace* places_end) {
  return kEntries[parse::number_of(rule)](c, values_end, preset, places_end);
}

}  // namespace nuvor
