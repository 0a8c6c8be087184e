# Thin wrapper over the CMake presets: `make run` builds and starts Bonkly, `make test` builds and runs the tests,
# `make package` makes the Debian package in build/.
.PHONY: deps deps-run build build-run run test test-asan bench package format format-check

deps:
	scripts/install-deps

deps-run:
	scripts/install-deps --run

build: deps
	cmake --preset default
	cmake --build --preset default

# Only the program's packages and target. A build folder that is configured already keeps its settings (the
# tests may be on in it); Ninja configures again by itself when a CMakeLists.txt has changed.
build-run: deps-run
	[ -f build/build.ninja ] || cmake --preset run
	cmake --build --preset run

run: build-run
	scripts/run build

test: build
	ctest --preset default

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

bench: build
	scripts/run-benchmarks build

package: build
	cmake --build --preset default --target package

format:
	scripts/format-check --fix

format-check:
	scripts/format-check
