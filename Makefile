# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

# make run   - installs what building and running the program needs (tools/debian-packages-run),
#              builds the program alone in build-run/ (no tests, no benchmarks) and starts it
# make test  - installs what is missing of both package lists, builds in build/ and runs every
#              test under ctest, then the same tests again under the sanitizers (make test-sanitize)
# make test-sanitize - builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/
#              and runs every test there but the memcheck ones; any sanitizer report fails it
# make test-thread - builds with ThreadSanitizer in build-tsan/ and runs the unit, widget and
#              start-up tests there (tests/sanitize/run-thread-tests); any report fails it
# make install - builds the program alone in build-run/ and installs it under PREFIX (/usr/local
#              unless told); DESTDIR stages it
# make package - builds the Debian source and binary packages from debian/ with dpkg-buildpackage:
#              build/trocelo_<version>.dsc, .tar.xz and build/trocelo_<version>_<arch>.deb
# make package-clean-room - the same inside a minimal Debian chroot that holds only the
#              Build-Depends (mmdebstrap), then lintian on the source and binary packages
# make bench - builds and runs every benchmark against its bare-Qt baseline; prints one table
# make test-on RELEASE=trixie - make test on a fresh machine of that Debian release: a minimal
#              mmdebstrap chroot holding a copy of this checkout (tools/test-on-release; as root
#              or through sudo)
# make test-other-release - make test-on with the release this machine does not run, of the two
#              the program supports (Debian 12 bookworm, Debian 13 trixie)
BUILD ?= build
RUN_BUILD ?= build-run
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
CLEAN_ROOM ?= $(BUILD)/clean-room

.PHONY: run test build setup setup-run program install package package-clean-room bench test-sanitize \
        test-on test-other-release test-thread

setup-run:
	@./tools/setup-debian run

setup:
	@./tools/setup-debian run test

program: setup-run
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)

run: program
	./$(RUN_BUILD)/trocelo

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROCELO_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cat $(BUILD)/tests/storm/storm-totals.txt $(BUILD)/tests/memcheck/*.memcheck
	@$(MAKE) --no-print-directory test-sanitize

test-sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROCELO_SANITIZE=ON -DTROCELO_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	./tests/sanitize/run-tests $(SANITIZE_BUILD) $(JOBS)
	@cat $(SANITIZE_BUILD)/tests/storm/storm-totals.txt

test-thread: setup
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROCELO_SANITIZE=thread -DTROCELO_WERROR=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	./tests/sanitize/run-thread-tests $(TSAN_BUILD) $(JOBS)

install: program
	cmake --install $(RUN_BUILD) --prefix $(PREFIX)

package: setup
	./tools/build-debian-package . $(BUILD)

package-clean-room: setup
	./tools/package-clean-room . $(CLEAN_ROOM)

bench: build
	./bench/run-bench $(BUILD)

test-on: setup
	@[ -n "$(RELEASE)" ] || { echo "make test-on: name the release, e.g. make test-on RELEASE=trixie" >&2; exit 2; }
	JOBS=$(JOBS) ./tools/test-on-release $(RELEASE)

test-other-release: setup
	JOBS=$(JOBS) ./tools/test-on-release $$(./tools/other-release)
