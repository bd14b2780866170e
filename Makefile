# A thin layer over CMake: `make test` and `make run` do all set-up themselves.
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc)
SAMPLE := resources/SampleFamily.ged
FILE ?= $(SAMPLE)

.PHONY: all deps configure build test run bench sanitize tsan fuzz package clean

all: build

deps:
	@DEPS_LOG=$(BUILD)/install-deps.log tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) --parallel $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure --parallel $(JOBS) --timeout 300

run: build
	@$(BUILD)/kinscroll "$(FILE)"

# The generator's million-person file unless BENCH_ARGS names another file.
BENCH_ARGS ?= --generate 1000000
bench: build
	@$(BUILD)/bench/engine/kinscroll_bench $(BENCH_ARGS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKINSCROLL_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-asan --parallel $(JOBS)
	@cd $(BUILD)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp ctest --output-on-failure --parallel $(JOBS) --timeout 600

# The same tests under ThreadSanitizer; races inside Qt's own threads are not ours.
tsan: deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKINSCROLL_TSAN=ON >/dev/null
	@cmake --build $(BUILD)-tsan --parallel $(JOBS)
	@cd $(BUILD)-tsan && TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure --parallel $(JOBS) --timeout 900

# The fuzz targets, built with clang and libFuzzer, each run for FUZZ_SECONDS side
# by side (FUZZ_CPUS, a taskset list, keeps them to those processors).
FUZZ_SECONDS ?= 60
FUZZ_CPUS ?=
fuzz:
	@DEPS_LOG=$(BUILD)/install-deps.log tools/install-deps.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKINSCROLL_WITH_QT=OFF \
	  -DKINSCROLL_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz --parallel $(JOBS) --target fuzz_targets
	@tests/fuzz/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS) $(FUZZ_CPUS)

# A Debian package of the program in $(BUILD), its desktop entry and metadata validated.
package: build
	@DEPS_LOG=$(BUILD)/install-deps.log tools/install-deps.sh package
	@rm -rf $(BUILD)/package-check
	@DESTDIR=$(CURDIR)/$(BUILD)/package-check cmake --install $(BUILD) --prefix /usr >/dev/null
	@desktop-file-validate $(BUILD)/package-check/usr/share/applications/*.desktop
	@appstreamcli validate --no-net --explain $(BUILD)/package-check/usr/share/metainfo/*.xml
	@rm -rf $(BUILD)/package-check
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@echo "Made $$(ls $(BUILD)/kinscroll_*.deb); install it with: sudo apt-get install ./$$(ls $(BUILD)/kinscroll_*.deb)"

clean:
	@rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz
