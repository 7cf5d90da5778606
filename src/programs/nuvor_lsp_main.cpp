// nuvor-lsp: the language server on standard input and output. Everything it
// does is in src/lsp; this file only connects the streams.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "io/byte_io.hpp"
#include "io/standard_descriptors.hpp"
#include "lsp/server.hpp"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version") {
      std::puts("nuvor-lsp 1.0");
      return 0;
    }
    // Editors start servers with "--stdio"; standard input and output are
    // the only channel there is.
    if (argument == "--stdio") continue;
    if (argument == "--help") {
      std::puts(
          "usage: nuvor-lsp [--stdio]\n"
          "The NUVOR language server: Language Server Protocol messages on standard\n"
          "input and output. See nuvor-lsp(1).");
      return 0;
    }
    std::fprintf(stderr, "nuvor-lsp: unknown argument %s (see nuvor-lsp --help)\n", argv[i]);
    return 2;
  }
  nuvor::open_missing_standard_descriptors();
  // An editor that went away is seen as the end of the input.
  std::signal(SIGPIPE, SIG_IGN);
  nuvor::FdSource in(0);
  nuvor::FdSink out(1);
  return nuvor::lsp::serve(in, out);
}
