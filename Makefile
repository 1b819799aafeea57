# make run   - installs what is missing, builds in build/ and starts the program
# make test  - installs what is missing, builds in build/ and runs every test under ctest
# make install - builds and installs under PREFIX (/usr/local unless told); DESTDIR stages it
# make package - builds the Debian package build/trocelo_<version>_<arch>.deb
# make bench - builds and runs every benchmark against its bare-Qt baseline; prints one table
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: run test build setup install package bench

setup:
	@./tools/setup-debian

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/trocelo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	./bench/run-bench $(BUILD)
