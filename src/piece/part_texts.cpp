/*
 * Gathers the distinct texts a part's form reads, matched by path, and joins to each the names of
 * the sections that play it for its heading. `sections` and `texts.firsts` grow together, so one
 * index serves both.
 */
#include "piece/part_texts.hpp"

#include <algorithm>

namespace nuvor {

PartTexts part_texts(const PiecePart& part) {
  PartTexts texts;
  std::vector<std::vector<std::string>> sections;  // the names each text plays, once each
  for (const FormTurn& turn : part.form) {
    const auto same_path = [&](const FormTurn* first) { return first->path == turn.path; };
    const auto found = std::find_if(texts.firsts.begin(), texts.firsts.end(), same_path);
    const auto text = static_cast<std::size_t>(found - texts.firsts.begin());
    if (found == texts.firsts.end()) {
      // Points into `part.form`, so the part has to outlive the result and its form must stay
      // unchanged meanwhile.
      texts.firsts.push_back(&turn);
      sections.emplace_back();
    }
    texts.text_of_turn.push_back(text);
    std::vector<std::string>& names = sections[text];
    if (std::find(names.begin(), names.end(), turn.section) == names.end()) {
      names.push_back(turn.section);
    }
  }
  // Turns count over the whole form, themselves included: A B A gives 2, 1, 2.
  for (const FormTurn& turn : part.form) {
    const auto same = [&](const FormTurn& other) { return other.section == turn.section; };
    texts.times_of_turn.push_back(
        static_cast<int>(std::count_if(part.form.begin(), part.form.end(), same)));
  }
  for (std::size_t i = 0; i < texts.firsts.size(); ++i) {
    std::string heading = texts.firsts[i]->source + ":";
    for (const std::string& name : sections[i]) heading += " " + name;
    texts.headings.push_back(std::move(heading));
  }
  return texts;
}

}  // namespace nuvor
