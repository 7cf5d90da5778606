// Shows a file in headless chromium (tests/browser/screenshot.mjs, through
// puppeteer-core) and hands back the screenshot's pixels, decoded with
// libpng, and what the browser laid out: for tests of the pictures and
// pages the programs write.
//
// Tests skip only when no chromium is installed; with chromium there but
// the browser scripts' packages missing, they fail and say how to install
// them (the set-up's test target does).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"

namespace nuvor::testing {

// chromium named by CHROMIUM, or the first chromium or chromium-browser on
// PATH; empty when there is none.
inline std::string find_chromium() {
  if (const char* named = std::getenv("CHROMIUM"); named != nullptr && *named != '\0') {
    return std::filesystem::exists(named) ? std::string(named) : std::string();
  }
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    for (const char* name : {"chromium", "chromium-browser"}) {
      const auto candidate = std::filesystem::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return {};
}

inline std::filesystem::path browser_scripts() {
  return std::filesystem::path(NUVOR_SOURCE_DIR) / "tests" / "browser";
}

// Empty when the browser scripts can run, else what is missing.
inline std::string browser_scripts_missing() {
  if (!std::filesystem::exists(browser_scripts() / "node_modules" / "puppeteer-core")) {
    return "puppeteer-core is not installed in tests/browser (make setup, or npm ci there)";
  }
  return {};
}

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row after row
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// Decodes any PNG into 8-bit RGBA; width 0 when it can't be read.
inline Image read_png(const std::filesystem::path& file) {
  Image image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return image;
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return image;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba = std::move(pixels);
  return image;
}

struct LaidText {
  double font_px = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string cls;
  std::string text;
};

struct Screenshot {
  std::string error;  // empty when it worked
  int ms = 0;
  int width = 0;  // of the laid-out document
  int height = 0;
  std::vector<LaidText> texts;
  Image image;
};

// Shows `file` in a viewport of `width` x `height` and screenshots the whole
// document into `png`.
inline Screenshot screenshot(const std::filesystem::path& file, const std::filesystem::path& png,
                             int width, int height) {
  Screenshot shot;
  ProcessOptions options;
  options.args = {"node", (browser_scripts() / "screenshot.mjs").string(), file.string(),
                  png.string(), std::to_string(width) + "x" + std::to_string(height)};
  const ProcessResult run = run_process("/usr/bin/env", options);
  if (run.exit_code != 0) {
    shot.error =
        "screenshot.mjs: status " + std::to_string(run.exit_code) + "\n" + run.out + run.err;
    return shot;
  }
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "ms") words >> shot.ms;
    if (kind == "size") words >> shot.width >> shot.height;
    if (kind == "text") {
      LaidText t;
      words >> t.font_px >> t.x >> t.y >> t.width >> t.height >> t.cls;
      std::getline(words >> std::ws, t.text);
      shot.texts.push_back(t);
    }
  }
  shot.image = read_png(png);
  if (shot.image.width == 0) shot.error = "can't read the screenshot " + png.string();
  return shot;
}

}  // namespace nuvor::testing
