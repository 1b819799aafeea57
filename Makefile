# make run   - installs what is missing, builds in build/ and starts the program
# make test  - installs what is missing, builds in build/ and runs every test under ctest
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build setup

setup:
	@./tools/setup-debian

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/trocelo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
