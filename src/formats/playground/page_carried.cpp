// The playground page, carried inside nvs2mid as the build found it
// (NUVOR_PLAYGROUND_PAGE_FILE, set by CMakeLists.txt): the assembler takes
// the file's bytes in as they are.
#include "formats/playground/playground_page.hpp"

extern "C" const char nuvor_playground_page_begin[];
extern "C" const char nuvor_playground_page_end[];

asm(".section .rodata\n"
    ".global nuvor_playground_page_begin\n"
    ".global nuvor_playground_page_end\n"
    "nuvor_playground_page_begin:\n"
    ".incbin \"" NUVOR_PLAYGROUND_PAGE_FILE
    "\"\n"
    "nuvor_playground_page_end:\n"
    ".previous\n");

namespace nuvor {

std::string_view playground_page() {
  return {nuvor_playground_page_begin,
          static_cast<std::size_t>(nuvor_playground_page_end - nuvor_playground_page_begin)};
}

}  // namespace nuvor
