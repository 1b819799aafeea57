// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

// The one main of the GoogleTest suites that need Qt (test_main): it hands gtest its options,
// chooses Qt's platform, makes the suite's one application object for the whole run and runs
// every test. What differs between the suites is the suite's own `TestMain::suite`.
namespace TestMain {

enum class Platform {
    // Qt's offscreen platform unless QT_QPA_PLATFORM names another.
    OffscreenUnlessTold,
    // Qt's offscreen platform whatever the environment says.
    Offscreen,
};

struct Suite {
    Platform platform;
    // Makes the application object, once gtest has taken its own options out of argv; it lives
    // until the last test has run.
    std::shared_ptr<void> (*application)(char** argv);
};

// Defined once by each suite that links test_main.
extern const Suite suite;

} // namespace TestMain
