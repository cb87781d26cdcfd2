# The front door: every target installs what is missing first, then builds
# through the CMake presets.
.PHONY: all deps dist native-base native app run deb screenshot test test-native test-asan test-pages test-browser test-window test-package bench soak dev fuzz clean

all: app

# `make test` orders its steps itself (scripts/test_steps.mjs) and runs each
# target with STEP=1, which leaves out the target's prerequisites: so
# install-deps.sh runs once, and no two steps build in one folder at once.
needs = $(if $(STEP),,$(1))

deps:
	@scripts/install-deps.sh

# The UI layer, built with Emscripten into dist/.
dist: $(call needs,deps)
	@test -f build/wasm/build.ninja || cmake --preset wasm
	cmake --build --preset wasm

# What the native program and the shell's tests need but not dist/: built
# beside the UI layer.
native_base_targets = shell_tests shell_app shell_main quillby-icon-export quillby-bundle-gen
native-base: $(call needs,deps)
	@test -f build/native/build.ninja || cmake --preset native
	cmake --build --preset native --target $(native_base_targets)

# The native program, its automation twin, the shell's tests and the
# package's files. The pure layers' tests build under test-asan, the
# benchmarks under bench. In `make test` it also builds the window tests'
# bare view.
native: $(call needs,dist native-base)
	@test -f build/native/build.ninja || cmake --preset native
	cmake --build --preset native $(if $(STEP),--target all quillby-bare-window)

app: native

run: app
	./build/native/quillby

# The Debian package, written to build/native/.
deb: $(call needs,native)
	cd build/native && cpack

# Takes the metainfo's screenshot of the real window again.
screenshot: native
	node tools/take_screenshot.mjs

# Every step, side by side where they do not need each other, each timed,
# closing with the times and the pass and fail counts; fails when any step
# fails.
test:
	@command -v node >/dev/null || scripts/install-deps.sh
	@node scripts/test_steps.mjs

test-native: $(call needs,native-base)
	ctest --preset native

# One process per test program; its output (GoogleTest's brief report) is
# shown, so that the cases are counted.
test-asan: $(call needs,deps)
	@test -f build/asan/build.ninja || cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan --verbose

# The pages that only the browser tests load are built here, not by dist.
test-pages: $(call needs,dist)
	cmake --build --preset wasm --target test_pages

# BROWSER_SHARE=K/N runs the K-th of N shares of the files (tests/browser/
# run.mjs deals them out); `make test` runs two shares side by side.
test-browser: $(call needs,test-pages)
	$(if $(BROWSER_SHARE),QUILLBY_BROWSER_SHARE=$(BROWSER_SHARE)) node --test tests/browser/run.mjs

# WINDOW_TESTS=shared runs the files that may share the machine, =alone
# those that measure real time (tests/window/run.mjs tells them apart).
test-window: $(call needs,native)
	$(if $(STEP),,cmake --build --preset native --target quillby-bare-window)
	node tests/window/run.mjs $(if $(WINDOW_TESTS),--files=$(WINDOW_TESTS))

# Installs the package into this machine, runs it and removes it again.
test-package: $(call needs,deb)
	node --test --test-concurrency=1 tests/package/

bench_targets = quillby-redraw-bench quillby-bare-window quillby-paint-probe quillby-bundle-bench

bench: native
	cmake --build --preset native --target $(bench_targets)
	node bench/ui/size.mjs
	./build/native/bench/ui/quillby-redraw-bench
	node bench/ui/many_members.mjs
	node bench/shell/run.mjs
	node bench/shell/cpu.mjs

# 10,000 focus and break cycles in virtual time against a model of the
# counting rules, with the page's memory measured; takes about a quarter of
# an hour.
soak: dist
	node tests/browser/soak.mjs 10000

# The program with its content from a development server over dist/ instead
# of the embedded bundle.
dev: dist
	cmake -S . -B build/dev -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLBY_DEV_SERVER=ON
	cmake --build build/dev --target quillby
	node shell/dev_server.mjs & server=$$!; ./build/dev/quillby; status=$$?; kill $$server; exit $$status

# The request handler, then the JSON reader with the stored records, each
# under libFuzzer for a bounded time.
fuzz: deps
	tests/shell/fuzz/run.sh 60
	tests/core/fuzz/run.sh 60

clean:
	rm -rf build dist
