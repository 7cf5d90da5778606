// The manual pages and the installation: the pages are clean roff (groff
// warns about nothing), show with man, name every option the programs take,
// the notation's page is the guide as it stands, and an installation into an
// empty folder holds the programs, their pages and the guides.
#if defined(NVS2MID_BINARY) && defined(NUVOR_CMAKE_COMMAND)

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;

// The page tests read the pages in the source tree, not installed copies; only the installation
// test hands show_page files from another place, its own prefix.
const fs::path kPages = fs::path(NUVOR_SOURCE_DIR) / "docs" / "man";

// A page as man shows it, in plain ASCII on one long line per paragraph, so
// that no option is cut by hyphenation.
ProcessResult show_page(const fs::path& page) {
  ProcessOptions options;
  // With -l man formats the file at this path instead of searching its manual folders by name, so
  // a page of the same name installed on the machine is not shown instead.
  options.args = {"-l", page.string()};
  // The C locale keeps hyphens and quotes plain ASCII, which the searches below rely on, and cat
  // as the pager never waits for a key. MAN_KEEP_FORMATTING gets no value because man, with it
  // set, keeps bold and underline codes in piped output, and these would split the words searched
  // for.
  options.env = {{"LC_ALL", "C"},
                 {"MANWIDTH", "250"},
                 {"MANPAGER", "cat"},
                 {"PAGER", "cat"},
                 {"MAN_KEEP_FORMATTING", std::nullopt}};
  return run_process("/usr/bin/man", options);
}

TEST(ManualPages, GroffFindsNothingToWarnAbout) {
  for (const char* name :
       {"nuvor.1", "nvs2mid.1", "mid2nvs.1", "nuvor-lsp.1", "nuvor-notation.7"}) {
    ProcessOptions options;
    // -z formats the page but prints nothing, and -ww turns on every warning, so a page without
    // faults leaves both streams empty.
    options.args = {"-z", "-ww", "-man", (kPages / name).string()};
    const ProcessResult run = run_process("/usr/bin/groff", options);
    EXPECT_EQ(run.exit_code, 0) << name;
    // Checked apart from the status, since groff can warn and still exit with 0.
    EXPECT_EQ(run.err, "") << name;
  }
}

// Every option --help lists is in the page, and every status of the table.
TEST(ManualPages, Nvs2midPageNamesEveryOptionAndStatus) {
  const ProcessResult page = show_page(kPages / "nvs2mid.1");
  ASSERT_EQ(page.exit_code, 0) << page.err;
  ProcessOptions options;
  options.args = {"--help"};
  const ProcessResult help = run_process(NVS2MID_BINARY, options);
  ASSERT_EQ(help.exit_code, 0);
  std::size_t options_seen = 0;
  // An option line is a line feed, two spaces and a dash. For "\n  -x, --xyz" found at 10, start
  // is 13, the dash, and end is the comma at 15, which gives "-x"; a second spelling on the same
  // line is not looked up. If nothing ends the option, end is npos and substr stops at the end of
  // the text.
  for (std::size_t at = help.out.find("\n  -"); at != std::string::npos;
       at = help.out.find("\n  -", at + 1)) {
    const std::size_t start = at + 3;
    const std::size_t end = help.out.find_first_of(" ,\n", start);
    const std::string option = help.out.substr(start, end - start);
    EXPECT_NE(page.out.find(option), std::string::npos) << option;
    ++options_seen;
  }
  // Without this count the test would pass with nothing compared if the layout of --help changed
  // and the search matched no line.
  EXPECT_GE(options_seen, 6u);
  for (const char* status : {"0", "1", "2", "3", "4"}) {
    // man indents a tagged entry by seven columns and pads a one-digit tag with six spaces to the
    // text beside it. Searching for the whole pattern keeps a digit elsewhere on the page from
    // counting as a status.
    EXPECT_NE(page.out.find(std::string("\n       ") + status + "      "), std::string::npos)
        << "status " << status;
  }
}

TEST(ManualPages, Mid2nvsPageNamesEveryOptionAndStatus) {
  const ProcessResult page = show_page(kPages / "mid2nvs.1");
  ASSERT_EQ(page.exit_code, 0) << page.err;
  ProcessOptions options;
  options.args = {"--help"};
  const ProcessResult help = run_process(MID2NVS_BINARY, options);
  ASSERT_EQ(help.exit_code, 0);
  for (std::size_t at = help.out.find("\n  -"); at != std::string::npos;
       at = help.out.find("\n  -", at + 1)) {
    const std::size_t start = at + 3;
    const std::size_t end = help.out.find_first_of(" ,\n", start);
    const std::string option = help.out.substr(start, end - start);
    EXPECT_NE(page.out.find(option), std::string::npos) << option;
  }
  for (const char* status : {"0", "1", "2", "3"}) {
    EXPECT_NE(page.out.find(std::string("\n       ") + status + "      "), std::string::npos)
        << "status " << status;
  }
}

TEST(ManualPages, NuvorPageGivesTheRefusalAndTheStatuses) {
  const ProcessResult page = show_page(kPages / "nuvor.1");
  ASSERT_EQ(page.exit_code, 0) << page.err;
  // The message is searched for as one string, so it must not be wrapped; the width set in
  // show_page leaves room for it.
  EXPECT_NE(page.out.find("NUVOR:Won't overwrite the source"), std::string::npos);
  EXPECT_NE(page.out.find("255"), std::string::npos);
  EXPECT_NE(page.out.find("DEV"), std::string::npos);
}

// Every option --help names, and every exit status.
TEST(ManualPages, LanguageServerPageNamesItsOptionsAndStatuses) {
  const ProcessResult page = show_page(kPages / "nuvor-lsp.1");
  ASSERT_EQ(page.exit_code, 0) << page.err;
  // This list is written by hand, not read from --help as for the converters, so a new option has
  // to be added here too.
  for (const char* option : {"--stdio", "--version", "--help"})
    EXPECT_NE(page.out.find(option), std::string::npos) << option;
  for (const char* status : {"0", "1", "2"}) {
    EXPECT_NE(page.out.find(std::string("\n       ") + status + "      "), std::string::npos)
        << "status " << status;
  }
  ProcessOptions options;
  options.args = {"--help"};
  const ProcessResult help = run_process(NUVOR_LSP_BINARY, options);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--stdio"), std::string::npos);
  // Ties the page to the program: an unknown option must really end with 2, the highest status
  // looked for above.
  options.args = {"--no-such-thing"};
  EXPECT_EQ(run_process(NUVOR_LSP_BINARY, options).exit_code, 2);
}

// The notation's page is made from the guide by scripts/md2man.py; the one
// in the repository must be what the guide gives now.
TEST(ManualPages, NotationPageIsTheGuideAsItStands) {
  const fs::path source(NUVOR_SOURCE_DIR);
  ProcessOptions options;
  // Script, guide, page name, section and description, in that order. The command in the failure
  // message below repeats them, so change both together.
  options.args = {(source / "scripts" / "md2man.py").string(),
                  (source / "docs" / "notation.md").string(), "nuvor-notation", "7",
                  "the notation NUVOR compiles"};
  const ProcessResult made = run_process("/usr/bin/python3", options);
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // The comparison is byte for byte, the last line feed included. A page that cannot be read
  // counts as empty text, so the failure still shows the command that makes it.
  EXPECT_EQ(made.out, read_file(kPages / "nuvor-notation.7").value_or(""))
      << "docs/man/nuvor-notation.7 is out of step with docs/notation.md: "
         "scripts/md2man.py docs/notation.md nuvor-notation 7 'the notation NUVOR compiles' "
         "> docs/man/nuvor-notation.7";
}

// What man shows of the notation: each section of the guide, its examples
// as written (a rhythm list, a tuplet) and no troff escape left in the text.
TEST(ManualPages, NotationPageShowsTheGuidesSectionsAndExamples) {
  const ProcessResult page = show_page(kPages / "nuvor-notation.7");
  ASSERT_EQ(page.exit_code, 0) << page.err;
  EXPECT_EQ(page.err, "");
  for (const char* text :
       {"READING A LISTING", "CHORDS AND GROUPS", "QUICK REFERENCE", "Tuplets: { }",
        "(CEG)[C4 C8 C8]", "{CDE}4", "WITH 3 FLATTS", "T1<CR>20 C4<CR>"}) {
    EXPECT_NE(page.out.find(text), std::string::npos) << text;
  }
  // The C++ literal is a backslash and an f, the start of a font change that was printed instead
  // of obeyed. The next check does the same for the guide's code fences.
  EXPECT_EQ(page.out.find("\\f"), std::string::npos);
  EXPECT_EQ(page.out.find("```"), std::string::npos);
}

TEST(Install, IntoAnEmptyFolderPutsTheProgramsPagesAndGuides) {
  TempDir prefix("nuvor-install");
  ProcessOptions options;
  // cmake --install copies what the build folder already holds and builds nothing, so the programs
  // must be built before this test runs. --prefix overrides the prefix chosen at configuration.
  options.args = {"--install", NUVOR_BUILD_DIR, "--prefix", prefix.path().string()};
  // A DESTDIR from the caller's environment would be put in front of the prefix, and the files
  // would land outside the folder examined below.
  options.env = {{"DESTDIR", std::nullopt}};
  const ProcessResult run = run_process(NUVOR_CMAKE_COMMAND, options);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(prefix.path())) {
    if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(prefix.path()));
  }
  std::vector<std::string> expected = {"bin/mid2nvs",
                                       "bin/nuvor",
                                       "bin/nuvor-lsp",
                                       "bin/nvs2mid",
                                       "bin/nvs2mid-live",
                                       "share/man/man1/mid2nvs.1",
                                       "share/man/man1/nuvor-lsp.1",
                                       "share/man/man1/nuvor.1",
                                       "share/man/man1/nvs2mid.1",
                                       "share/man/man7/nuvor-notation.7"};
  // The guides are read from the folder itself, so a new .md or .png file is expected here at once
  // and fails the test until it is installed. The iterator does not descend, so docs/man adds
  // nothing.
  for (const auto& guide : fs::directory_iterator(fs::path(NUVOR_SOURCE_DIR) / "docs")) {
    if (guide.path().extension() == ".md" || guide.path().extension() == ".png") {
      expected.push_back("share/doc/nuvor/" + guide.path().filename().string());
    }
  }
  // Folder iteration has no fixed order, so both lists are sorted before they are compared. The
  // comparison then fails on a surplus file as well as on a missing one.
  std::sort(files.begin(), files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  for (const char* program :
       {"bin/nuvor", "bin/nvs2mid", "bin/nvs2mid-live", "bin/mid2nvs", "bin/nuvor-lsp"}) {
    struct stat info;
    // Must stop the test on failure, because info is uninitialized until stat succeeds.
    ASSERT_EQ(::stat((prefix / program).c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u) << program;
  }
  ProcessOptions version;
  version.args = {"--version"};
  // Shows that an installed program starts from its new place, not just that its file exists.
  EXPECT_EQ(run_process(prefix / "bin/nvs2mid", version).exit_code, 0);
  for (const char* page :
       {"share/man/man1/nuvor.1", "share/man/man1/nvs2mid.1", "share/man/man1/mid2nvs.1",
        "share/man/man1/nuvor-lsp.1", "share/man/man7/nuvor-notation.7"}) {
    const ProcessResult shown = show_page(prefix / page);
    EXPECT_EQ(shown.exit_code, 0) << page << shown.err;
    // A heading from the page body shows that man printed the page, which the exit status alone
    // would not.
    EXPECT_NE(shown.out.find("DESCRIPTION"), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace nuvor::testing

#endif
