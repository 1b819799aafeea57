// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "forms/UnitTrocelo.h"
#include "ActiveWindow.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A fresh story window from its layout, shown as the program shows it, for each test.
class StoryWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.reset(TForm::Create<TFormTrocelo>(Application));
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(MakeActive(form.get()));
    }

    // Moves the pointer over a control, as the mouse would: one motion event at its centre.
    static void MoveOver(TControl* control, QPoint at = {})
    {
        QWidget* w = control->Widget();
        QTest::mouseMove(w, at.isNull() ? w->rect().center() : at);
        QApplication::processEvents();
    }

    static void ClickOn(TControl* control)
    {
        QTest::mouseClick(control->Widget(), Qt::LeftButton);
        QApplication::processEvents();
    }

    static void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(target ? target : QApplication::focusWidget(), key, mods);
        QApplication::processEvents();
    }

    std::unique_ptr<TFormTrocelo> form;
};
