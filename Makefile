# Front door: `make demo` and `make test` each install what they need, build and run.
JOBS ?= $(shell nproc)
BUILD ?= build/release
SANITIZE_BUILD ?= build/sanitize

.PHONY: setup build demo test clean

setup:
	@scripts/install-dependencies.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

demo: build
	@scripts/demo.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) scripts/test-installed-python.sh $(BUILD)
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVESCULAN_SANITIZE=ON \
	  -DVESCULAN_BUILD_BENCHMARKS=OFF >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) -- --no-print-directory
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)
	scripts/fuzz.sh 20

clean:
	rm -rf build
