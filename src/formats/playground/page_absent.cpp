// This nvs2mid was built before the playground page was.
#include "formats/playground/playground_page.hpp"

namespace nuvor {

std::string_view playground_page() {
  return {};
}

}  // namespace nuvor
