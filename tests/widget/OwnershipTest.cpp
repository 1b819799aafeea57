// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Panel.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A window with a panel holding a label, and a button beside the panel, all owned by the window:
// the shape of the story window's message line.
struct Window {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TPanel* panel = new TPanel(form.get());
    TLabel* label = new TLabel(form.get());
    TButton* button = new TButton(form.get());

    Window()
    {
        panel->SetParent(form.get());
        label->SetParent(panel);
        button->SetParent(form.get());
    }
};

// Whatever goes first, what stays behind lists only live controls, so that tearing the rest down
// (at the end of each test) touches no freed memory; the sanitizer and memcheck runs watch that.
TEST(Ownership, AControlFreedBeforeItsParentLeavesTheParentsList)
{
    Window w;
    w.label->Free();
    EXPECT_TRUE(w.panel->Controls().empty());
    EXPECT_EQ(w.form->ComponentCount(), 2);
    w.button->Free();
    EXPECT_EQ(w.form->Controls(), std::vector<TControl*>{w.panel});
}

TEST(Ownership, APanelFreedFirstTakesItsControlsAlong)
{
    Window w;
    w.panel->Free();
    EXPECT_EQ(w.form->Controls(), std::vector<TControl*>{w.button});
    EXPECT_EQ(w.form->ComponentCount(), 1);
    EXPECT_EQ(w.form->Components(0), w.button);
}

} // namespace
