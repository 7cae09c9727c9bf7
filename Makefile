# make run   - install what is missing, build, start the browser
# make test  - install what is missing, build, run the whole test suite
# make bench - build and run the benchmarks
# make bench-memory - memory with many pages and over open/close rounds (about 8 minutes)
# make install PREFIX=/usr/local (DESTDIR=... for a staged install)

BUILD ?= build
PREFIX ?= /usr/local
export QTWEBENGINE_DISABLE_SANDBOX := $(if $(filter 0,$(shell id -u)),1,$(QTWEBENGINE_DISABLE_SANDBOX))

.PHONY: all deps build run test bench bench-memory clean fuzz check-asan install screenshot

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -G Ninja -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(BUILD)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "Browser Tavex needs a display (X11 or Wayland), and none is set."; \
		echo "Without one, run it under a virtual display:  xvfb-run -a $(BUILD)/browser-tavex"; \
		exit 1; \
	fi
	@$(BUILD)/browser-tavex

test: build
	@cd $(BUILD) && ctest --output-on-failure -j2

bench: build
	@$(BUILD)/bench/bench-history
	@$(BUILD)/bench/bench-icons
	@bench/run-events.sh $(BUILD)
	@bench/startup/run.sh $(BUILD)
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench/bench-session
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench/bench-idle 20

bench-memory: build
	@bench/memory/run.sh $(BUILD)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The README's screenshot, on a virtual display.
screenshot: build
	@scripts/take-screenshot.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan

# The library, the program and the tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the whole suite. Two reports are off, both
# about code that is not ours (see docs/sanitizers.md):
# - leaks: Qt, fontconfig and the engine keep process-lifetime allocations
#   that LeakSanitizer reports at exit;
# - new-delete-type-mismatch: the engine's own Chromium code, inside
#   libQt6WebEngineCore, deletes objects through a base of another size
#   whenever a page is torn down (QWebEnginePage → WebContentsAdapter).
SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
check-asan: deps
	@[ -f build-asan/build.ninja ] || cmake -G Ninja -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"
	@cmake --build build-asan
	@cd build-asan && ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1:suppressions=$(CURDIR)/scripts/asan.supp \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/scripts/ubsan.supp \
		ctest --output-on-failure -j2

# Fuzzing (clang, libFuzzer): make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 60
fuzz: deps
	@command -v clang++ >/dev/null || scripts/install-deps.sh clang
	@[ -f build-fuzz/build.ninja ] || CXX=clang++ cmake -G Ninja -S fuzz -B build-fuzz
	@cmake --build build-fuzz
	@mkdir -p build-fuzz/corpus/profile && cp -n fuzz/corpus/profile/* build-fuzz/corpus/profile/ 2>/dev/null || true
	@build-fuzz/profile_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=65536 build-fuzz/corpus/profile
	@mkdir -p build-fuzz/corpus/icon && build-fuzz/icon_seeds build-fuzz/corpus/icon
	@build-fuzz/icon_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=4194304 -len_control=0 -timeout=10 build-fuzz/corpus/icon
	@mkdir -p build-fuzz/corpus/group && cp -n fuzz/corpus/group/* build-fuzz/corpus/group/ 2>/dev/null || true
	@build-fuzz/group_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=65536 build-fuzz/corpus/group
	@mkdir -p build-fuzz/corpus/folder-command && cp -n fuzz/corpus/folder-command/* build-fuzz/corpus/folder-command/ 2>/dev/null || true
	@build-fuzz/folder_command_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=4096 build-fuzz/corpus/folder-command
	@mkdir -p build-fuzz/corpus/session && build-fuzz/session_seeds build-fuzz/corpus/session
	@build-fuzz/session_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=65536 build-fuzz/corpus/session
	@mkdir -p build-fuzz/corpus/download-name && cp -n fuzz/corpus/download-name/* build-fuzz/corpus/download-name/ 2>/dev/null || true
	@build-fuzz/download_name_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=4096 build-fuzz/corpus/download-name
	@mkdir -p build-fuzz/corpus/host-display && cp -n fuzz/corpus/host-display/* build-fuzz/corpus/host-display/ 2>/dev/null || true
	@build-fuzz/host_display_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=2048 build-fuzz/corpus/host-display
