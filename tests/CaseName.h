// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cctype>
#include <string>

// A table row's name for GoogleTest, made from its description: "top 5 still steps, to -5"
// becomes "Top5StillStepsToMinus5", so a failing row names itself.
inline std::string CaseName(const std::string& description)
{
    std::string name;
    bool wordStart = true;
    for (const char ch : description) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c)) {
            name += wordStart ? char(std::toupper(c)) : char(c);
            wordStart = false;
        } else {
            if (ch == '-' && (name.empty() || wordStart))
                name += "Minus";
            wordStart = true;
        }
    }
    return name;
}
