// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

// The look the program was drawn for: Qt's "Windows" style on the classic grey palette.
namespace ClassicLook {
void Apply();
}
