// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Mnemonic.h"

// QKeySequence::mnemonic reads the accelerator by the same rule, but gives none at all where Qt
// turns mnemonics off (Apple's systems), and our keyboard rules press a button by its letter on
// every system; Qt has no public call for the text as shown. One pass gives both.
TMnemonic ReadMnemonic(const QString& caption)
{
    TMnemonic read;
    read.shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // A last "&" marks nothing and is not drawn.
            if (++i == caption.size())
                break;
            if (caption[i] != u'&' && read.accelerator.isNull())
                read.accelerator = caption[i].toUpper();
        }
        read.shown += caption[i];
    }
    return read;
}
