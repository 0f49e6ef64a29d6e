# Veltrano: `make run` sets up a fresh Debian 12 machine, builds and starts the program;
# `make test` does the same set-up, checks the format of every tracked source, builds with
# warnings as errors, runs the clazy analyser and the whole suite headless, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan) and a short run of
# each fuzz target (build-fuzz, clang). `make fuzz` runs each fuzz target for FUZZ_SECONDS.
# `make format` rewrites the sources to the repository's .clang-format; `make analyse` runs the
# analyser alone.

BUILD   ?= build
JOBS    ?= 2
PACKAGES = cmake g++ make pkg-config qt6-base-dev qt6-webengine-dev libsqlcipher-dev sqlcipher \
           libgl-dev fonts-wqy-zenhei xvfb xauth clang libclang-rt-14-dev clang-format-14 clazy \
           qt6-charts-dev qt6-svg-dev dpkg-dev lintian appstream desktop-file-utils openbox \
           xdotool curl \
           libxlsxwriter-dev libminizip-dev libfreexl-dev poppler-utils python3-openpyxl

ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS := $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: all deps configure build run test sanitize-test fuzz-build fuzz-smoke fuzz deb clean \
        format format-check analyse werror-configure

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
	      $(LAUNCHER)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	cd $(BUILD)/bin && ./veltrano

# The static checks come first: a format drift, a warning or an analyser finding fails the run.
# The package test (label "package") checks a package made from the tree under test itself, with
# the same install rules and CPack settings as `make deb`, so the suite needs no second build.
test: deps format-check werror-configure
	cmake --build $(BUILD) -j$(JOBS)
	rm -f $(DEB_BUILD)/veltrano_*.deb
	cd $(BUILD) && cpack -G DEB -B $(abspath $(DEB_BUILD)) >/dev/null
	$(MAKE) --no-print-directory analyse
	QTWEBENGINE_DISABLE_SANDBOX=1 ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	$(MAKE) --no-print-directory sanitize-test fuzz-smoke

werror-configure: configure
	cmake -S . -B $(BUILD) -DVT_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

format:
	sh tools/check/format.sh fix

format-check: deps
	sh tools/check/format.sh check

analyse: configure
	cmake -S . -B $(BUILD) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	cmake --build $(BUILD) -j$(JOBS)
	sh tools/check/clazy.sh $(BUILD) $(JOBS)

# The Debian package: a Release tree of its own without the tests, built with Debian's hardening
# flags (dpkg-buildflags); CPack's DEB generator computes the library dependencies
# (dpkg-shlibdeps) and leaves $(DEB_BUILD)/veltrano_*.deb.
DEB_BUILD ?= $(BUILD)/deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

$(DEB_BUILD)/CMakeCache.txt:
	CXXFLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" LDFLAGS="$$($(DEB_FLAGS) LDFLAGS)" \
	    cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DVT_TESTS=OFF $(LAUNCHER)

deb: deps $(DEB_BUILD)/CMakeCache.txt
	cmake --build $(DEB_BUILD) -j$(JOBS)
	rm -f $(DEB_BUILD)/veltrano_*.deb
	cd $(DEB_BUILD) && cpack -G DEB

# The sanitizer options, the leak suppressions and the "webengine" label live with the tests
# (tests/CMakeLists.txt, tests/lsan.supp), so a plain ctest in $(ASAN_BUILD) checks the same.
$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_SANITIZE=ON -DVT_WERROR=ON \
	      $(LAUNCHER)

sanitize-test: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake -S . -B $(ASAN_BUILD) -DVT_WERROR=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	QTWEBENGINE_DISABLE_SANDBOX=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	      -DVT_FUZZ=ON -DVT_WERROR=ON $(LAUNCHER)

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake -S . -B $(FUZZ_BUILD) -DVT_WERROR=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets

fuzz-smoke: fuzz-build
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure -j$(JOBS)

# JOBS targets at a time; new inputs collect in $(FUZZ_BUILD)/fuzz/work/<target>/corpus, a
# failing input in .../crashes/ (copy it to fuzz/corpus/<target>/ once the fault is mended).
fuzz: fuzz-build
	printf '%s\n' $(FUZZ_TARGETS) | xargs -P $(JOBS) -I{} sh fuzz/run-fuzz.sh \
	    $(FUZZ_BUILD)/fuzz/fuzz_{} $(FUZZ_SECONDS) fuzz/corpus/{} $(FUZZ_BUILD)/fuzz/work/{}

# Benchmarks: a Release tree of its own, the large database cached in it; the table is printed
# and written to $(BENCH_RESULTS). Not part of `make test`.
BENCH_BUILD   ?= $(BUILD)/release
BENCH_RESULTS ?= $(BUILD)/bench/results.md
BENCH_RUNS    ?= 5

.PHONY: bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release $(LAUNCHER)
	cmake --build $(BENCH_BUILD) -j$(JOBS) --target bench-tools
	$(BENCH_BUILD)/bench/vt-bench --runs $(BENCH_RUNS) --results $(BENCH_RESULTS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
