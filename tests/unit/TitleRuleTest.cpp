// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Application.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct TitleCase {
    const char* path;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class TitleRule : public testing::TestWithParam<TitleCase> {};

// No folder, nothing from the first full stop on, every letter after the first in lower case and
// the first kept as it is.
TEST_P(TitleRule, ComesFromTheProgramFilesName)
{
    const auto& c = GetParam();
    EXPECT_EQ(TApplication::TitleFromPath(QString::fromUtf8(c.path)).toStdString(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleRule,
    testing::Values(TitleCase{"/usr/bin/trocelo", "trocelo"}, TitleCase{"/opt/Trocelo", "Trocelo"},
                    TitleCase{"TROCELO.EXE", "Trocelo"}, TitleCase{"/home/x/TrOcElO.tar.gz", "Trocelo"},
                    TitleCase{"/srv/v1.2/ABC", "Abc"}, TitleCase{"/tmp/ÉCOLE.bin", "École"},
                    TitleCase{"/tmp/éCOLE", "école"}, TitleCase{"X", "X"}, TitleCase{"/bin/.Hidden", ""},
                    TitleCase{"", ""}));

} // namespace
