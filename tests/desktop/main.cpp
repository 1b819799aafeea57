// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <QGuiApplication>

// The suite's own Qt reads the layout, renders expected texts and writes screenshots; it needs
// no display of its own, so it runs on the offscreen platform, whatever DISPLAY says.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication qt(qtArgc, argv);
    return RUN_ALL_TESTS();
}
