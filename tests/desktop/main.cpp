// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "TestMain.h"

#include <QGuiApplication>

// The suite's own Qt reads the layout, renders expected texts and writes screenshots; it needs
// no display of its own, so it runs on the offscreen platform, whatever DISPLAY says.
const TestMain::Suite TestMain::suite = {
    TestMain::Platform::Offscreen,
    [](char** argv) -> std::shared_ptr<void> {
        // Qt keeps a reference to the count for the application's whole life.
        static int qtArgc = 1;
        return std::make_shared<QGuiApplication>(qtArgc, argv);
    },
};
