// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// What assistive technology is told about both windows, read in the process through Qt's
// accessibility interfaces: the splash window never serves events while it is on the screen, so
// no screen reader can ask it anything; here its description is read all the same.
#include "TestMain.h"
#include "platform/Application.h"
#include "forms/UnitSplash.h"
#include "forms/UnitTrocelo.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
struct Node {
    QAccessible::Role role;
    QString name;
    bool enabled;
};

// Everything the window's accessible tree holds, from the window down.
void Collect(QAccessibleInterface* iface, std::vector<Node>& out)
{
    out.push_back({iface->role(), iface->text(QAccessible::Name), !iface->state().disabled});
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i))
            Collect(child, out);
}

std::vector<Node> Tree(TForm* form)
{
    std::vector<Node> nodes;
    Collect(QAccessible::queryAccessibleInterface(form), nodes);
    return nodes;
}

std::vector<Node> WithRole(const std::vector<Node>& nodes, QAccessible::Role role)
{
    std::vector<Node> found;
    for (const Node& node : nodes)
        if (node.role == role)
            found.push_back(node);
    return found;
}

QStringList Names(const std::vector<Node>& nodes)
{
    QStringList names;
    for (const Node& node : nodes)
        names << node.name;
    names.sort();
    return names;
}

template <class T>
std::unique_ptr<T> Open()
{
    std::unique_ptr<T> form(TForm::Create<T>(Application));
    return form;
}
}

TEST(Accessibility, StoryWindowIsAWindowOfPanelsLabelsAndPushButtons)
{
    auto form = Open<TFormTrocelo>();
    const auto nodes = Tree(form.get());
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front().role, QAccessible::Window);
    EXPECT_EQ(nodes.front().name, "FormTrocelo");
    EXPECT_EQ(WithRole(nodes, QAccessible::Pane).size(), 2u);

    struct Expected { const char* name; bool enabled; };
    const Expected buttons[] = {
        {"João", true}, {"José", false}, {"Diniz", false}, {"Nicolau", false}, {"Jacinto", false},
        {"Fechar", true},
    };
    const auto pushButtons = WithRole(nodes, QAccessible::Button);
    ASSERT_EQ(pushButtons.size(), std::size(buttons));
    for (const Expected& e : buttons) {
        SCOPED_TRACE(e.name);
        const auto it = std::find_if(pushButtons.begin(), pushButtons.end(),
                                     [&](const Node& n) { return n.name == QString::fromUtf8(e.name); });
        ASSERT_NE(it, pushButtons.end());
        EXPECT_EQ(it->enabled, e.enabled);
    }

    EXPECT_EQ(Names(WithRole(nodes, QAccessible::StaticText)),
              (QStringList{"", "João, José, Diniz, Nicolau e Jacinto assistiam",
                           "Numa manhã de domingo, o Mestre do Himalaia",
                           "atentamente ao sermão quando, de repente,",
                           "o Mestre dirigiu-lhes o olhar e disse:",
                           "proferia Seu sermão a uma multidão de ouvintes."}));
}

TEST(Accessibility, SplashTextsAreLabelsAndItsPictureAGraphic)
{
    auto form = Open<TSplashForm>();
    const auto nodes = Tree(form.get());
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front().role, QAccessible::Window);
    EXPECT_EQ(Names(WithRole(nodes, QAccessible::StaticText)),
              (QStringList{"Cê tá com pressa? Pois vai ter que esperar...", "Julho / 97", "T o b r e l",
                           "Trocelo em vandrim", "Versão Alpha"}));
    EXPECT_EQ(WithRole(nodes, QAccessible::Pane).size(), 1u);
    EXPECT_EQ(WithRole(nodes, QAccessible::Graphic).size(), 1u);
    EXPECT_EQ(WithRole(nodes, QAccessible::Separator).size(), 1u);
    EXPECT_TRUE(WithRole(nodes, QAccessible::Button).empty());
}

// Along the chain the message line's accessible name is its new line and the next listener
// reports enabled. (The events that announce these changes need a platform with accessibility,
// which the offscreen one has not; the AT-SPI test sees them on X11.)
TEST(Accessibility, MessageLineNameFollowsEachNewLine)
{
    auto form = Open<TFormTrocelo>();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QAccessibleInterface* message = QAccessible::queryAccessibleInterface(form->Label2);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(QAccessible::Name), "");

    const struct { TButton* button; const char* line; TButton* next; } chain[] = {
        {form->Button1, "João, beije a minha mão...", form->Button2},
        {form->Button2, "José, beije o meu pé...", form->Button5},
        {form->Button5, "Diniz, beije o meu nariz...", form->Button3},
        {form->Button1, "João, beije a minha mão...", form->Button2},
    };
    for (const auto& step : chain) {
        SCOPED_TRACE(step.line);
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(message->text(QAccessible::Name), QString::fromUtf8(step.line));
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(step.next)->state().disabled);
    }
}

// A screen reader reads a button's accelerator from its first action's key binding
// ("mnemonic;shortcut;accelerator"); that action is the press.
TEST(Accessibility, FecharsPressActionCarriesItsAccelerator)
{
    auto form = Open<TFormTrocelo>();
    QAccessibleActionInterface* fechar = QAccessible::queryAccessibleInterface(form->BitBtn1)->actionInterface();
    ASSERT_NE(fechar, nullptr);
    ASSERT_FALSE(fechar->actionNames().isEmpty());
    EXPECT_EQ(fechar->actionNames().front(), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(fechar->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList{"Alt+F;;Alt+F"});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->BitBtn1)->text(QAccessible::Name), "Fechar");

    // A caption without "&" has no accelerator to tell.
    QAccessibleActionInterface* joao = QAccessible::queryAccessibleInterface(form->Button1)->actionInterface();
    EXPECT_TRUE(joao->keyBindingsForAction(QAccessibleActionInterface::pressAction()).isEmpty());
}

// Pressing through assistive technology is a click, carried out once the request is answered.
TEST(Accessibility, PressActionClicksTheButtonAfterTheRequest)
{
    auto form = Open<TFormTrocelo>();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QAccessible::queryAccessibleInterface(form->Button1)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form->Label2->Caption(), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Label2->Caption(), "João, beije a minha mão...");
}

// One application object for the whole run, on Qt's offscreen platform unless told otherwise.
const TestMain::Suite TestMain::suite = {
    TestMain::Platform::OffscreenUnlessTold,
    [](char** argv) -> std::shared_ptr<void> { return std::make_shared<TApplication>(argv[0]); },
};
