# Thin wrapper over the CMake presets: `make run` builds and starts Bonkly, `make test` builds and runs the tests,
# `make package` makes the Debian package in build/.
.PHONY: deps build run test test-asan bench package format format-check

deps:
	scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default

run: build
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
