// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "TestMain.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

// Entry point linked into each suite; the platform must be in the environment before the suite's
// factory constructs the application, since Qt reads it then.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A variable set but empty counts as unset; a value such as "xcb" survives only under
    // OffscreenUnlessTold.
    if (TestMain::suite.platform == TestMain::Platform::Offscreen || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::shared_ptr<void> application = TestMain::suite.application(argv);
    return RUN_ALL_TESTS();
}
