// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "TestMain.h"
#include "platform/Application.h"

// One application object for the whole run, on Qt's offscreen platform unless told otherwise.
const TestMain::Suite TestMain::suite = {
    TestMain::Platform::OffscreenUnlessTold,
    [](char** argv) -> std::shared_ptr<void> { return std::make_shared<TApplication>(argv[0]); },
};
