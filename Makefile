# Everything a fresh machine needs: `make demo` and `make test`.
JOBS ?= $(shell nproc)
BUILD := build
# Where make install puts the programs (PREFIX/bin) and their manual pages
# (PREFIX/share/man/man1).
PREFIX ?= /usr/local

.PHONY: all setup setup-build setup-playground release debug asan demo test playground install bench fuzz format clean

all: release

# Installs the system packages a target needs (only what is missing):
# setup-build for the programs and the demo, setup for the tests as well.
setup-build:
	@bash scripts/setup.sh build
setup:
	@bash scripts/setup.sh test
setup-playground:
	@bash scripts/setup.sh playground

$(BUILD)/debug/Makefile:
	cmake -S . -B $(BUILD)/debug -DCMAKE_BUILD_TYPE=Debug
$(BUILD)/asan/Makefile:
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVOR_SANITIZE=ON

# Built twice: instrumented to record a profile of training runs, then
# optimised with it (scripts/release.sh).
release:
	@bash scripts/release.sh $(BUILD) $(JOBS)
debug: $(BUILD)/debug/Makefile
	cmake --build $(BUILD)/debug -j $(JOBS)
asan: $(BUILD)/asan/Makefile
	cmake --build $(BUILD)/asan -j $(JOBS)

# Compiles every bundled example and says where each output went.
demo: setup-build release
	@bash scripts/demo.sh $(BUILD)/release

# Every test: the plain build, the sanitizer build, the release programs
# against the debug ones and a short fuzz run (scripts/test.sh says how).
test: setup
	@bash scripts/test.sh $(BUILD) $(JOBS)

# The compiler as WebAssembly with an editor, in one page that opens from
# disk: build/playground/nuvor-playground.html (scripts/playground.sh).
playground: setup-playground
	@bash scripts/playground.sh $(BUILD) $(JOBS)

# The release build, installed; DESTDIR is honoured for packaging.
install: setup-build release
	cmake --install $(BUILD)/release --prefix "$(PREFIX)"

bench: setup
	@bash bench/run.sh

fuzz: setup
	@bash fuzz/run.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD)
