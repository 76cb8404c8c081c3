# Set-up commands for newcomers: `make run` starts Kitloom, `make test` runs the tests.
# Both install missing Debian packages first.
BUILD_DIR ?= build
# The settings of each build are those of its preset in CMakePresets.json.
PRESET ?= default
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps configure build test run demo bench sanitize clean windows windows-release test-windows package check-package

deps:
	@scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET) -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

run: build
	scripts/run.sh $(BUILD_DIR)

demo: build
	scripts/demo.sh $(BUILD_DIR)

bench: build
	scripts/bench.sh $(BUILD_DIR)

sanitize:
	$(MAKE) test BUILD_DIR=build-sanitize PRESET=sanitize

clean:
	rm -rf build build-sanitize build-windows build-fuzz

# Linux: a Debian package ($(BUILD_DIR)/kitloom_<version>_<arch>.deb) of the desktop
# program, kitloom-cli, their manual pages, desktop entry, AppStream data and icons, made
# from the same build as the tests (optimised, stripped in the package).
package:
	@scripts/install-deps.sh package
	$(MAKE) build
	cd $(BUILD_DIR) && cpack

# Installs the package, uses it as a user would, and removes it again (as root).
check-package: package
	scripts/check-package.sh $(BUILD_DIR)/kitloom_*.deb

# Windows: everything cross-built with MinGW-w64 into build-windows/: the core,
# kitloom-cli, Kitloom.exe and their tests. Kitloom.exe is built against Qt for Windows,
# which scripts/build-qt-windows.sh builds once from Debian's qt6-base source into a cache
# outside the checkout (the first time 15 minutes on 2 cores alone, over an hour when they are busy; then reused).
# `make windows WINDOWS_QT=no` builds the core, kitloom-cli and the core tests only.
WINDOWS_QT ?= yes
windows:
	@scripts/install-deps.sh windows
ifeq ($(WINDOWS_QT),no)
	cmake --preset windows-cross -DKITLOOM_BUILD_GUI=OFF $(CMAKE_FLAGS)
else
	scripts/build-qt-windows.sh
	cmake --preset windows-cross -DKITLOOM_BUILD_GUI=ON -DCMAKE_PREFIX_PATH="$$(scripts/build-qt-windows.sh --prefix)" $(CMAKE_FLAGS)
endif
	cmake --build build-windows -j $(JOBS)

# The zip for Windows users: build-windows/Kitloom-<version>-windows-x64.zip.
windows-release: windows
	scripts/windows-release.sh build-windows

# Wine on a busy machine has once ended a process with status 1 before it said a word
# (seen in CI, not here); a test that fails is run once more, so only a failure that
# comes back fails the build. The window tests run offscreen and, with the window probe,
# on a virtual X display; then the zip is unpacked and used as a user would.
test-windows: $(if $(filter no,$(WINDOWS_QT)),windows,windows-release)
	@scripts/wine.sh wineboot --init >/dev/null 2>&1
	ctest --test-dir build-windows --output-on-failure -j $(JOBS) --repeat until-pass:2; \
	  status=$$?; WINEPREFIX=$(CURDIR)/build-windows/wine-prefix timeout 20 wineserver -k; exit $$status
ifneq ($(WINDOWS_QT),no)
	scripts/check-windows-zip.sh "$$(ls -t build-windows/Kitloom-*-windows-x64.zip | head -n 1)" \
	  build-windows/tests/gui/kitloom_window_probe.exe $(BUILD_DIR)/cli/kitloom-cli
endif

# Fuzzing: each libFuzzer target runs FUZZ_SECONDS (clang, address and undefined-behaviour checks).
FUZZ_SECONDS ?= 60
FUZZ_BUILD_DIR ?= build-fuzz
.PHONY: fuzz
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) fuzz/run.sh $(FUZZ_BUILD_DIR)
