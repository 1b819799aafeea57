// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QChar>
#include <QString>

// A caption's "&" marks, read as Qt draws a caption with its mnemonic shown
// (Qt::TextShowMnemonic): "&&" is one "&"; any other "&" is not drawn and underlines the
// character after it, the first of which is the caption's accelerator letter.
struct TMnemonic {
    // The caption as it is drawn, without its marks.
    QString shown;
    // Upper-cased; a null character where the caption marks none.
    QChar accelerator;
};

TMnemonic ReadMnemonic(const QString& caption);
