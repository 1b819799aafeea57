# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

# make run   - installs what is missing, builds in build/ and starts the program
# make test  - installs what is missing, builds in build/ and runs every test under ctest
#              then the same tests again under the sanitizers (make test-sanitize)
# make test-sanitize - builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
#              and runs every test there but the memcheck ones; any sanitizer report fails it
# make install - builds and installs under PREFIX (/usr/local unless told); DESTDIR stages it
# make package - builds the Debian package build/trocelo_<version>_<arch>.deb
# make bench - builds and runs every benchmark against its bare-Qt baseline; prints one table
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
SANITIZE_BUILD ?= build-sanitize

.PHONY: run test build setup install package bench test-sanitize

setup:
	@./tools/setup-debian

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROCELO_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/trocelo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cat $(BUILD)/tests/storm/storm-totals.txt $(BUILD)/tests/memcheck/*.memcheck
	@$(MAKE) --no-print-directory test-sanitize

test-sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROCELO_SANITIZE=ON -DTROCELO_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	./tests/sanitize/run-tests $(SANITIZE_BUILD) $(JOBS)
	@cat $(SANITIZE_BUILD)/tests/storm/storm-totals.txt

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	./bench/run-bench $(BUILD)
