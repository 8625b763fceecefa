# Corvalin: build, run, test, install and package.
JOBS ?= $(shell nproc)
BUILD := build
ASAN := build-asan
FUZZ := build-fuzz
FUZZ_SECONDS ?= 20
PREFIX ?= /usr/local
DESTDIR ?=

# Settings of a new build folder; scripts/configure.sh keeps an existing folder's own
# unless a target needs one of them changed.
CONFIG := CMAKE_BUILD_TYPE=RelWithDebInfo CMAKE_INSTALL_PREFIX=$(PREFIX)

.PHONY: all build run test deps unit asan fuzz bench install uninstall deb clean

all: build

deps:
	@scripts/deps.sh test

build:
	@scripts/configure.sh $(BUILD) "" "$(CONFIG)"
	cmake --build $(BUILD) -j $(JOBS)

# The program alone needs none of the test tools, so a new build folder leaves them out.
run:
	@scripts/deps.sh program
	@scripts/configure.sh $(BUILD) "" "$(CONFIG) CORVALIN_PROGRAM_ONLY=ON"
	cmake --build $(BUILD) -j $(JOBS)
	@mkdir -p run
	cd run && ../$(BUILD)/corvalin $(ARGS)

unit:
	@scripts/configure.sh $(BUILD) "CORVALIN_PROGRAM_ONLY=OFF" "$(CONFIG)"
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan:
	@scripts/configure.sh $(ASAN) "" "CMAKE_BUILD_TYPE=Debug CORVALIN_SANITIZE=ON"
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Each fuzz/<name>.cpp is a libFuzzer target run for a bounded time on its corpus.
fuzz:
	@scripts/fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

# Every suite, the fuzz runs and the package checks, ending in one line of counts.
test: deps
	@scripts/test.sh

bench: deps build
	@scripts/bench.sh $(BUILD)

# The data folder is compiled in, so a new PREFIX configures the build folder again.
install:
	@scripts/configure.sh $(BUILD) "CMAKE_INSTALL_PREFIX=$(PREFIX)" "$(CONFIG) CORVALIN_PROGRAM_ONLY=ON"
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The paths cmake/install.cmake installs.
uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/corvalin" "$(DESTDIR)$(PREFIX)/share/man/man1/corvalin.1"
	rm -rf "$(DESTDIR)$(PREFIX)/share/corvalin" "$(DESTDIR)$(PREFIX)/share/doc/corvalin"

# corvalin_<version>_<arch>.deb here, for `apt install ./corvalin_*.deb`.
deb:
	@scripts/deps.sh deb
	@scripts/deb.sh .

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) corvalin_*.deb
