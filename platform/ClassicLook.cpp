// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "ClassicLook.h"

#include "Font.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

// Gives the whole application Qt's "Windows" style and a fixed palette, filled in role by role for
// the active, inactive and disabled groups.
void ClassicLook::Apply()
{
    // create returns null when the style is not available; the current style then stays and the
    // palette is still applied. setStyle takes ownership of the new style.
    if (QStyle* style = QStyleFactory::create("Windows"))
        QApplication::setStyle(style);

    QPalette p;
    const QColor face = Colors::clBtnFace;
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    const QColor grey = Colors::clBtnShadow;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, face);
        p.setColor(group, QPalette::Button, face);
        p.setColor(group, QPalette::Light, white);
        p.setColor(group, QPalette::Midlight, face);
        p.setColor(group, QPalette::Mid, grey);
        p.setColor(group, QPalette::Dark, grey);
        p.setColor(group, QPalette::Shadow, black);
        p.setColor(group, QPalette::Base, white);
        p.setColor(group, QPalette::AlternateBase, face);
        p.setColor(group, QPalette::Highlight, Colors::clNavy);
        p.setColor(group, QPalette::HighlightedText, white);
        p.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(group, QPalette::ToolTipText, black);
        // Text is the one thing that differs between groups: Disabled gets clBtnShadow for its
        // three text roles, Active and Inactive get black.
        const QColor text = group == QPalette::Disabled ? grey : black;
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Text, text);
    }
    QApplication::setPalette(p);
}
