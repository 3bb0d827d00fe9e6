# The two commands of the Quick start: `make run` and `make test`.
.PHONY: run test deps build-release build-ci bench package clean

JOBS ?= $(shell nproc)

deps:
	@scripts/install-deps.sh

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-ci: deps
	cmake --preset ci >/dev/null
	cmake --build --preset ci -j $(JOBS)

run: build-release
	@scripts/run.sh build/release

test: build-ci
	ctest --preset ci

bench: build-release
	@scripts/bench.sh build/release

package: deps
	@scripts/package.sh build/package

clean:
	rm -rf build
