// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Mnemonic.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <QKeySequence>

namespace {

// Checks that ReadMnemonic splits a caption into the text drawn and its accelerator letter,
// against a table of captions. Except on Apple systems, Qt's own reading of the same caption must
// give the same letter, so a row has to agree with both.
struct MnemonicCase {
    const char* what;
    const char* caption;
    const char* shown;
    // Upper case whatever the caption has; 0 becomes the null QChar, which equals a default-built
    // one.
    char16_t accelerator;  // 0 for none
};

void PrintTo(const MnemonicCase& c, std::ostream* os) { *os << c.what; }

class Mnemonic : public testing::TestWithParam<MnemonicCase> {};

TEST_P(Mnemonic, ShowsTheCaptionAsQtDrawsItAndNamesItsLetter)
{
    const MnemonicCase& c = GetParam();
    const QString caption = QString::fromUtf8(c.caption);
    const TMnemonic read = ReadMnemonic(caption);
    EXPECT_EQ(read.shown.toStdString(), c.shown);
    EXPECT_EQ(read.accelerator, QChar(c.accelerator));
#ifndef Q_OS_APPLE
    // The letter Qt's own shortcuts would take from the caption, where Qt reads mnemonics.
    const QKeySequence qt = QKeySequence::mnemonic(caption);
    // The sequence holds Alt plus the letter, and key() drops the Alt. Without a mnemonic the
    // sequence is empty, so it is mapped to the null QChar before being indexed.
    EXPECT_EQ(qt.isEmpty() ? QChar() : QChar(qt[0].key()), read.accelerator);
#endif
}

// In "&&&f" the first two marks make one ampersand and the third marks the f, giving "&f" and F.
// The descriptions also become test names, which GoogleTest requires to be unique, so two rows
// cannot share one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mnemonic,
    testing::Values(MnemonicCase{"the close button's", "&Fechar", "Fechar", u'F'},
                    MnemonicCase{"a letter inside the word", "Fe&char", "Fechar", u'C'},
                    MnemonicCase{"a lower-case accented letter is upper-cased", "&ção", "ção", u'Ç'},
                    MnemonicCase{"no mark", "João", "João", 0},
                    MnemonicCase{"a doubled mark is one ampersand and marks nothing", "Sal && pimenta", "Sal & pimenta", 0},
                    MnemonicCase{"a doubled mark before a letter still marks nothing", "&&F", "&F", 0},
                    MnemonicCase{"a doubled mark, then a mark", "&&&f", "&f", u'F'},
                    MnemonicCase{"two marks: the first letter is the accelerator", "&a&b", "ab", u'A'},
                    MnemonicCase{"a last mark is not drawn", "Fim&", "Fim", 0},
                    MnemonicCase{"empty", "", "", 0}),
    [](const testing::TestParamInfo<MnemonicCase>& info) { return CaseName(info.param.what); });

} // namespace
