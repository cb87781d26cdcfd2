# The front door: every target installs what is missing first, then builds
# through the CMake presets.
.PHONY: all deps dist native app run deb screenshot test test-native test-asan test-browser test-window test-package bench soak dev fuzz clean

all: app

deps:
	@scripts/install-deps.sh

# The UI layer, built with Emscripten into dist/.
dist: deps
	@test -f build/wasm/build.ninja || cmake --preset wasm
	cmake --build --preset wasm

# The native program, its automation twin, the shell's tests and the
# package's files. The pure layers' tests build under test-asan, the
# benchmarks under bench.
native: dist
	@test -f build/native/build.ninja || cmake --preset native
	cmake --build --preset native

app: native

run: app
	./build/native/quillby

# The Debian package, written to build/native/.
deb: native
	cd build/native && cpack

# Takes the metainfo's screenshot of the real window again.
screenshot: native
	node tools/take_screenshot.mjs

# Every step in turn, each timed, closing with the times and the pass and
# fail counts; fails when any step fails.
test:
	@command -v node >/dev/null || scripts/install-deps.sh
	@node scripts/test_steps.mjs deps dist native test-native test-asan test-browser test-window deb test-package

test-native: native
	ctest --preset native

test-asan: deps
	@test -f build/asan/build.ninja || cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

test-browser: dist
	node --test --test-concurrency=1 tests/browser/

test-window: native
	cmake --build --preset native --target quillby-bare-window
	node tests/window/run.mjs

# Installs the package into this machine, runs it and removes it again.
test-package: deb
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
