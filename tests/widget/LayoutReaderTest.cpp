// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Font.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/LayoutReader.h"
#include "platform/Panel.h"
#include "platform/Button.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <map>
#include <memory>

namespace {

// A small window class to read test layouts into.
class TTestForm : public TForm {
public:
    using TForm::TForm;
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    int clicks = 0;
    void Button1Click(TObject*) { ++clicks; }

    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info = std::move(TClassInfo("TTestForm")
            .Field("Panel1", &TTestForm::Panel1)
            .Field("Label1", &TTestForm::Label1)
            .Field("Button1", &TTestForm::Button1)
            .Method("Button1Click", &TTestForm::Button1Click));
        return info;
    }
};

// A layout recorded at `ppi` with text height `textHeight`, its window font `fontHeight` px.
QByteArray Layout(int ppi, int textHeight, int fontHeight, const QString& extraButton = {})
{
    return QStringLiteral(R"({
  "object": "TestForm", "class": "TTestForm",
  "Left": 10, "Top": 20, "Width": 400, "Height": 300, "Caption": "Test",
  "ClientWidth": 390, "ClientHeight": 270,
  "Font": {"Color": "clNavy", "Height": %3, "Name": "MS Sans Serif", "Style": []},
  "PixelsPerInch": %1, "TextHeight": %2,
  "controls": [
    {"object": "Panel1", "class": "TPanel", "Left": 118, "Top": 32, "Width": 97, "Height": 45, "TabOrder": 0,
     "controls": [ {"object": "Label1", "class": "TLabel", "Left": 11, "Top": 12, "Caption": "Olá"} ]},
    {"object": "Button1", "class": "TButton", "Left": 233, "Top": 292, "Width": 97, "Height": 45,
     "Caption": "OK", "TabOrder": 1, "OnClick": "Button1Click",
     "Font": {"Color": "clPurple", "Height": -24, "Name": "VAGRounded BT", "Style": ["fsBold"]}%4 }
  ]
})")
        .arg(ppi)
        .arg(textHeight)
        .arg(fontHeight)
        .arg(extraButton)
        .toUtf8();
}

std::unique_ptr<TTestForm> Read(const QByteArray& json, int screenPpi = 96)
{
    auto form = std::make_unique<TTestForm>(Application);
    LayoutReader::Read(*form, TTestForm::ClassInfo(), json, "test.json", screenPpi);
    return form;
}

struct ScaleCase {
    const char* what;
    int layoutPpi, screenPpi, recordedTextHeight, fontHeight;
    // Expected after reading: the window font height, Button1's bounds and font height, Panel1's
    // bounds and the window's client size.
    int windowFont;
    QRect button;
    int buttonFont;
    QRect panel;
    QSize client;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.what; }

class ScalingRule : public testing::TestWithParam<ScaleCase> {};

// Cantarell's text heights: 29 at 24 px, 36 at 30 px, 57 at 48 px.
TEST_P(ScalingRule, DensityFirstThenTextHeight)
{
    const ScaleCase& c = GetParam();
    auto form = Read(Layout(c.layoutPpi, c.recordedTextHeight, c.fontHeight), c.screenPpi);
    EXPECT_EQ(form->Font().Height, c.windowFont) << c.what;
    const QRect b(form->Button1->Left(), form->Button1->Top(), form->Button1->Width(), form->Button1->Height());
    EXPECT_EQ(b, c.button) << c.what;
    EXPECT_EQ(form->Button1->Font().Height, c.buttonFont) << c.what;
    // A control that inherits its font is not scaled on its own: it follows the window's.
    EXPECT_EQ(form->Label1->Font().Height, c.windowFont) << c.what;
    const QRect p(form->Panel1->Left(), form->Panel1->Top(), form->Panel1->Width(), form->Panel1->Height());
    EXPECT_EQ(p, c.panel) << c.what;
    // The recorded client size (390 by 270) follows the same ratio as the controls. It is the
    // window's whole client area: scroll bars, where the controls call for them, stand inside it.
    form->Show();
    EXPECT_EQ(form->size(), c.client) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScalingRule,
    testing::Values(
        ScaleCase{"same density, same text height: nothing moves", 96, 96, 29, -24, -24, {233, 292, 97, 45}, -24,
                  {118, 32, 97, 45}, {390, 270}},
        ScaleCase{"another density, and the layout's text height is the one measured after it: nothing moves",
                  96, 120, 36, -24, -30, {233, 292, 97, 45}, -24, {118, 32, 97, 45}, {390, 270}},
        ScaleCase{"double density: the font doubles to 48 px (text height 57), then all by 57/29", 96, 192, 29,
                  -24, -48, {458, 574, 191, 88}, -47, {232, 63, 191, 88}, {767, 531}},
        // The panel's bottom edge 77 becomes 83 and its top 34: 49 high, where 45 * 29 / 27 alone gives 48.
        ScaleCase{"same density, text height recorded as 27: all by 29/27", 96, 96, 27, -24, -24,
                  {250, 314, 104, 48}, -26, {127, 34, 104, 49}, {419, 290}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return CaseName(info.param.what); });

// Aligned controls end where the alignment rules put them, inside the parent's client area (a
// panel's is inside its one-pixel bevel), whatever bounds the layout recorded for them and
// whether or not the parent is itself aligned: those aligned to the top and the bottom first, at
// the full width and their own height; then those to the left and the right, at the height that
// is left and their own width; then the one aligned to the client takes the rest. An aligned
// control's own width or height is its recorded one, scaled with the layout.
class TAlignForm : public TForm {
public:
    using TForm::TForm;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image4 = nullptr;
    TImage* Image5 = nullptr;
};

// A control's bounds, as the layouts give them.
struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
    friend void PrintTo(const Bounds& b, std::ostream* os)
    {
        *os << b.left << "," << b.top << " " << b.width << "x" << b.height;
    }
};

struct Placed {
    const char* name;
    Bounds bounds;
};

struct AlignCase {
    const char* what;
    QString controls;  // the window's controls, as a layout's JSON list
    bool scaled;
    std::vector<Placed> expected;  // every control of the layout
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.what; }

QString Image(const char* name, const char* align, QRect r = {50, 50, 30, 20})
{
    return QStringLiteral(R"({"object": "%1", "class": "TImage", "Align": "%2", "Left": %3, "Top": %4, "Width": %5, "Height": %6})")
        .arg(QLatin1String(name), QLatin1String(align))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

QString Panel(const char* name, const char* align, QRect r, const QString& children)
{
    return QStringLiteral(R"({"object": "%1", "class": "TPanel", "Align": "%2", "Left": %3, "Top": %4, "Width": %5, "Height": %6, "controls": [%7]})")
        .arg(QLatin1String(name), QLatin1String(align))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(children);
}

// Image1, aligned, in a panel at 10,10 200x100 that is not aligned itself.
QString InPlainPanel(const char* align) { return Panel("Panel1", "alNone", {10, 10, 200, 100}, Image("Image1", align)); }
// Image1, aligned, in a panel recorded at 10,10 200x100 and aligned to the window's left edge.
QString InAlignedPanel(const char* align) { return Panel("Panel1", "alLeft", {10, 10, 200, 100}, Image("Image1", align)); }
// Image1, aligned, in a panel recorded at 20,20 100x60 aligned left in the plain panel.
QString InNestedPanel(const char* align)
{
    return Panel("Panel1", "alNone", {10, 10, 200, 100}, Panel("Panel2", "alLeft", {20, 20, 100, 60}, Image("Image1", align)));
}
// One of each, created in an order unlike the rules' own.
QString OneOfEach()
{
    return Panel("Panel1", "alNone", {10, 10, 200, 100},
                 QStringList{Image("Image1", "alClient"), Image("Image2", "alRight", {0, 0, 40, 10}),
                             Image("Image3", "alTop", {0, 0, 10, 15}), Image("Image4", "alLeft", {0, 0, 25, 10}),
                             Image("Image5", "alBottom", {0, 0, 10, 12})}
                     .join(','));
}

class Alignment : public testing::TestWithParam<AlignCase> {};

// The window's client area is recorded as 390x270. Scaled, the layout is read on a screen of 120
// ppi: the window's font goes from 24 to 30 px, its text height from the recorded 29 to 36, and
// everything scales by 36/29: the plain panel to 12,12 249x125 (inside its bevel 247x123), the
// window's client area to 484x335, the image's own 30x20 (at 50,50) to 37x25.
TEST_P(Alignment, PutsEachControlWhereTheRulesSay)
{
    const AlignCase& c = GetParam();
    const QByteArray json = QStringLiteral(R"({
  "object": "AlignForm", "class": "TAlignForm", "Caption": "Align",
  "ClientWidth": 390, "ClientHeight": 270,
  "Font": {"Color": "clNavy", "Height": -24, "Name": "MS Sans Serif", "Style": []},
  "PixelsPerInch": 96, "TextHeight": 29,
  "controls": [%1]
})").arg(c.controls).toUtf8();
    // The window class publishes the controls of this case's layout, and no others.
    static const std::map<QString, TPanel* TAlignForm::*> panels{{"Panel1", &TAlignForm::Panel1},
                                                                 {"Panel2", &TAlignForm::Panel2}};
    static const std::map<QString, TImage* TAlignForm::*> images{
        {"Image1", &TAlignForm::Image1}, {"Image2", &TAlignForm::Image2}, {"Image3", &TAlignForm::Image3},
        {"Image4", &TAlignForm::Image4}, {"Image5", &TAlignForm::Image5}};
    TClassInfo info("TAlignForm");
    for (const Placed& p : c.expected) {
        const QString name = QString::fromLatin1(p.name);
        if (panels.contains(name))
            info.Field(name, panels.at(name));
        else
            info.Field(name, images.at(name));
    }
    auto form = std::make_unique<TAlignForm>(Application);
    try {
        LayoutReader::Read(*form, info, json, "align.json", c.scaled ? 120 : 96);
    } catch (const EReadError& e) {
        FAIL() << "not read: " << e.what();
    }
    ASSERT_EQ(form->Font().Height, c.scaled ? -30 : -24) << "the layout is not scaled as the case means";
    for (const Placed& p : c.expected) {
        TControl* control = form->FindControl([&](TControl* each) { return each->Name() == QLatin1String(p.name); });
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ((Bounds{control->Left(), control->Top(), control->Width(), control->Height()}), p.bounds) << p.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Alignment,
    testing::Values(
        // In a plain panel: inside its bevel, 1,1 198x98 (scaled 1,1 247x123).
        AlignCase{"left in a plain panel", InPlainPanel("alLeft"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Image1", {1, 1, 30, 98}}}},
        AlignCase{"top in a plain panel", InPlainPanel("alTop"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Image1", {1, 1, 198, 20}}}},
        AlignCase{"right in a plain panel", InPlainPanel("alRight"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Image1", {169, 1, 30, 98}}}},
        AlignCase{"bottom in a plain panel", InPlainPanel("alBottom"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Image1", {1, 79, 198, 20}}}},
        AlignCase{"client in a plain panel", InPlainPanel("alClient"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Image1", {1, 1, 198, 98}}}},
        AlignCase{"left in a plain panel, scaled", InPlainPanel("alLeft"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Image1", {1, 1, 37, 123}}}},
        AlignCase{"top in a plain panel, scaled", InPlainPanel("alTop"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Image1", {1, 1, 247, 25}}}},
        AlignCase{"right in a plain panel, scaled", InPlainPanel("alRight"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Image1", {211, 1, 37, 123}}}},
        AlignCase{"bottom in a plain panel, scaled", InPlainPanel("alBottom"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Image1", {1, 99, 247, 25}}}},
        AlignCase{"client in a plain panel, scaled", InPlainPanel("alClient"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Image1", {1, 1, 247, 123}}}},
        // In a panel aligned to the left of the window: 0,0 200x270, inside its bevel 1,1 198x268
        // (scaled 0,0 249x335, inside 1,1 247x333).
        AlignCase{"left in an aligned panel", InAlignedPanel("alLeft"), false,
                  {{"Panel1", {0, 0, 200, 270}}, {"Image1", {1, 1, 30, 268}}}},
        AlignCase{"top in an aligned panel", InAlignedPanel("alTop"), false,
                  {{"Panel1", {0, 0, 200, 270}}, {"Image1", {1, 1, 198, 20}}}},
        AlignCase{"right in an aligned panel", InAlignedPanel("alRight"), false,
                  {{"Panel1", {0, 0, 200, 270}}, {"Image1", {169, 1, 30, 268}}}},
        AlignCase{"bottom in an aligned panel", InAlignedPanel("alBottom"), false,
                  {{"Panel1", {0, 0, 200, 270}}, {"Image1", {1, 249, 198, 20}}}},
        AlignCase{"client in an aligned panel", InAlignedPanel("alClient"), false,
                  {{"Panel1", {0, 0, 200, 270}}, {"Image1", {1, 1, 198, 268}}}},
        AlignCase{"left in an aligned panel, scaled", InAlignedPanel("alLeft"), true,
                  {{"Panel1", {0, 0, 249, 335}}, {"Image1", {1, 1, 37, 333}}}},
        AlignCase{"top in an aligned panel, scaled", InAlignedPanel("alTop"), true,
                  {{"Panel1", {0, 0, 249, 335}}, {"Image1", {1, 1, 247, 25}}}},
        AlignCase{"right in an aligned panel, scaled", InAlignedPanel("alRight"), true,
                  {{"Panel1", {0, 0, 249, 335}}, {"Image1", {211, 1, 37, 333}}}},
        AlignCase{"bottom in an aligned panel, scaled", InAlignedPanel("alBottom"), true,
                  {{"Panel1", {0, 0, 249, 335}}, {"Image1", {1, 309, 247, 25}}}},
        AlignCase{"client in an aligned panel, scaled", InAlignedPanel("alClient"), true,
                  {{"Panel1", {0, 0, 249, 335}}, {"Image1", {1, 1, 247, 333}}}},
        // In a panel aligned left inside the plain one: 1,1 100x98, inside its bevel 1,1 98x96
        // (scaled: its own 25,25 124x74 to 1,1 124x123, inside 1,1 122x121).
        AlignCase{"left in a nested panel", InNestedPanel("alLeft"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Panel2", {1, 1, 100, 98}}, {"Image1", {1, 1, 30, 96}}}},
        AlignCase{"top in a nested panel", InNestedPanel("alTop"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Panel2", {1, 1, 100, 98}}, {"Image1", {1, 1, 98, 20}}}},
        AlignCase{"right in a nested panel", InNestedPanel("alRight"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Panel2", {1, 1, 100, 98}}, {"Image1", {69, 1, 30, 96}}}},
        AlignCase{"bottom in a nested panel", InNestedPanel("alBottom"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Panel2", {1, 1, 100, 98}}, {"Image1", {1, 77, 98, 20}}}},
        AlignCase{"client in a nested panel", InNestedPanel("alClient"), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Panel2", {1, 1, 100, 98}}, {"Image1", {1, 1, 98, 96}}}},
        AlignCase{"left in a nested panel, scaled", InNestedPanel("alLeft"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Panel2", {1, 1, 124, 123}}, {"Image1", {1, 1, 37, 121}}}},
        AlignCase{"top in a nested panel, scaled", InNestedPanel("alTop"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Panel2", {1, 1, 124, 123}}, {"Image1", {1, 1, 122, 25}}}},
        AlignCase{"right in a nested panel, scaled", InNestedPanel("alRight"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Panel2", {1, 1, 124, 123}}, {"Image1", {86, 1, 37, 121}}}},
        AlignCase{"bottom in a nested panel, scaled", InNestedPanel("alBottom"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Panel2", {1, 1, 124, 123}}, {"Image1", {1, 97, 122, 25}}}},
        AlignCase{"client in a nested panel, scaled", InNestedPanel("alClient"), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Panel2", {1, 1, 124, 123}}, {"Image1", {1, 1, 122, 121}}}},
        // Top 15 and bottom 12 high at the full width, then left 25 and right 40 wide between them,
        // the rest to the client (scaled: 19, 15, 31 and 50).
        AlignCase{"one of each in a plain panel", OneOfEach(), false,
                  {{"Panel1", {10, 10, 200, 100}}, {"Image3", {1, 1, 198, 15}}, {"Image5", {1, 87, 198, 12}},
                   {"Image4", {1, 16, 25, 71}}, {"Image2", {159, 16, 40, 71}}, {"Image1", {26, 16, 133, 71}}}},
        AlignCase{"one of each in a plain panel, scaled", OneOfEach(), true,
                  {{"Panel1", {12, 12, 249, 125}}, {"Image3", {1, 1, 247, 19}}, {"Image5", {1, 109, 247, 15}},
                   {"Image4", {1, 20, 31, 89}}, {"Image2", {198, 20, 50, 89}}, {"Image1", {32, 20, 166, 89}}}}),
    [](const testing::TestParamInfo<AlignCase>& info) { return CaseName(info.param.what); });

TEST(LayoutReader, BindsFieldsAndHandlersByName)
{
    auto form = Read(Layout(96, 29, -24));
    ASSERT_NE(form->Button1, nullptr);
    EXPECT_EQ(form->Name(), "TestForm");
    EXPECT_EQ(form->Caption(), "Test");
    EXPECT_EQ(form->Label1->Parent(), form->Panel1);
    EXPECT_EQ(form->Label1->Caption(), "Olá");
    form->Button1->Press();
    EXPECT_EQ(form->clicks, 1);
    // The recorded client size wins over the recorded outer one.
    form->Show();
    EXPECT_EQ(form->ClientWidth(), 390);
    EXPECT_EQ(form->ClientHeight(), 270);
}

QByteArray Replace(QByteArray json, const char* from, const char* to) { return json.replace(from, to); }

// A label is read a property at a time (its font and its caption each on its own); it ends sized
// to its caption in the font it ends with: its own, the window's, or the window's scaled to the
// screen.
struct LabelSizeCase {
    const char* what;
    const char* label; // Label1's properties after its bounds
    int screenPpi;
    int fontHeight;    // the label's font once read, in px
};

void PrintTo(const LabelSizeCase& c, std::ostream* os) { *os << c.what; }

class LabelSize : public testing::TestWithParam<LabelSizeCase> {};

TEST_P(LabelSize, IsItsCaptionInTheFontItEndsWith)
{
    const LabelSizeCase& c = GetParam();
    const QByteArray json = Replace(Layout(96, 29, -24), R"("Caption": "Olá"})", c.label);
    auto form = Read(json, c.screenPpi);
    EXPECT_EQ(form->Label1->Font().Height, c.fontHeight);
    const QFontMetrics metrics(form->Label1->font());
    EXPECT_EQ(form->Label1->Width(), metrics.horizontalAdvance(form->Label1->Caption()));
    EXPECT_EQ(form->Label1->Height(), metrics.height());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelSize,
    testing::Values(
        LabelSizeCase{"the window's font", R"("Caption": "Olá, mundo"})", 96, -24},
        LabelSizeCase{"a font of its own", R"("Caption": "Olá, mundo", "ParentFont": false,
            "Font": {"Color": "clGreen", "Height": -32, "Name": "Standout", "Style": ["fsBold"]}})", 96, -32},
        LabelSizeCase{"the window's font scaled to a double density", R"("Caption": "Olá, mundo"})", 192, -48}),
    [](const testing::TestParamInfo<LabelSizeCase>& info) { return CaseName(info.param.what); });

// The height that scales a layout is the font's own, whichever font it is: the window font's was
// measured on the fonts' thread as the program started, every other font's is measured when asked.
struct TextHeightCase {
    const char* what;
    TFont font;
};

void PrintTo(const TextHeightCase& c, std::ostream* os) { *os << c.what; }

class TextHeightOf : public testing::TestWithParam<TextHeightCase> {};

TEST_P(TextHeightOf, IsTheHeightOfTheFontItself)
{
    const TFont& font = GetParam().font;
    EXPECT_EQ(TextHeight(font), QFontMetrics(font.ToQFont()).height());
}

TFont With(void (*change)(TFont&))
{
    TFont font;
    change(font);
    return font;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextHeightOf,
    testing::Values(TextHeightCase{"the window font", TFont()},
                    TextHeightCase{"the window font in bold", With([](TFont& f) { f.Bold = true; })},
                    TextHeightCase{"the window font at 24 px", With([](TFont& f) { f.Height = -24; })},
                    TextHeightCase{"the title face", With([](TFont& f) { f.Name = "Standout"; f.Height = -32; })}),
    [](const testing::TestParamInfo<TextHeightCase>& info) { return CaseName(info.param.what); });

// Every enumeration property takes each of its names to its own value.
TEST(LayoutReader, ReadsEachEnumerationValueByItsName)
{
    auto withForm = [](const char* properties) {
        return Replace(Layout(96, 29, -24), "\"Caption\": \"Test\",", (QByteArray("\"Caption\": \"Test\", ") + properties + ",").constData());
    };
    auto form = Read(withForm(R"("WindowState": "wsMinimized", "BorderStyle": "bsNone", "BorderIcons": ["biMinimize"],
                                 "Position": "poScreenCenter")"));
    EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsNone);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons(TBorderIcon::biMinimize));
    EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
    form = Read(withForm(R"("WindowState": "wsMaximized", "BorderStyle": "bsSizeable",
                            "BorderIcons": ["biSystemMenu", "biMaximize"], "Position": "poDesigned")"));
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
    EXPECT_EQ(form->BorderIcons(), TBorderIcon::biSystemMenu | TBorderIcon::biMaximize);
    EXPECT_EQ(form->Position(), TPosition::poDesigned);
    form = Read(withForm(R"("WindowState": "wsNormal", "BorderIcons": [])"));
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons());

    for (const auto& [name, align] : {std::pair{"alNone", TAlign::alNone}, std::pair{"alTop", TAlign::alTop},
                                      std::pair{"alBottom", TAlign::alBottom}, std::pair{"alLeft", TAlign::alLeft},
                                      std::pair{"alRight", TAlign::alRight}, std::pair{"alClient", TAlign::alClient}}) {
        form = Read(Layout(96, 29, -24, QStringLiteral(", \"Align\": \"%1\"").arg(QLatin1String(name))));
        EXPECT_EQ(form->Button1->Align(), align) << name;
    }
}

struct BadLayoutCase {
    const char* what;
    QByteArray json;
    const char* mentions;  // the message names the layout and this
};

void PrintTo(const BadLayoutCase& c, std::ostream* os) { *os << c.what; }

class BadLayout : public testing::TestWithParam<BadLayoutCase> {};

TEST_P(BadLayout, IsAnErrorThatNamesTheLayoutAndTheName)
{
    const BadLayoutCase& c = GetParam();
    try {
        Read(c.json);
        FAIL() << "read without error: " << c.what;
    } catch (const EReadError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("test.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        EXPECT_STREQ(e.ClassName(), "EReadError");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayout,
    testing::Values(
        BadLayoutCase{"unknown handler", Replace(Layout(96, 29, -24), "\"Button1Click\"", "\"Button9Click\""),
                      "Button9Click"},
        BadLayoutCase{"unknown property", Layout(96, 29, -24, ", \"Colour\": 3"), "Colour"},
        BadLayoutCase{"unknown class", Replace(Layout(96, 29, -24), "\"TButton\"", "\"TSpeedButton\""),
                      "TSpeedButton"},
        BadLayoutCase{"control with no field", Replace(Layout(96, 29, -24), "\"Label1\"", "\"Label7\""),
                      "Label7"},
        BadLayoutCase{"field of another class", Replace(Layout(96, 29, -24), "\"TLabel\"", "\"TButton\""),
                      "Label1"},
        BadLayoutCase{"handler of the wrong kind", Replace(Layout(96, 29, -24), "\"OnClick\"", "\"OnMouseMove\""),
                      "Button1Click"},
        BadLayoutCase{"wrong value type", Replace(Layout(96, 29, -24), "\"Left\": 233", "\"Left\": \"233\""),
                      "Left"},
        BadLayoutCase{"unknown colour", Replace(Layout(96, 29, -24), "clPurple", "clMauve"), "clMauve"},
        BadLayoutCase{"unknown enumeration value", Layout(96, 29, -24, ", \"Align\": \"alCustom\""), "alCustom"},
        BadLayoutCase{"enumeration value not a name", Layout(96, 29, -24, ", \"Align\": 2"), "Align"},
        BadLayoutCase{"unknown window state",
                      Replace(Layout(96, 29, -24), "\"Caption\": \"Test\",", "\"Caption\": \"Test\", \"WindowState\": \"wsFullScreen\","),
                      "wsFullScreen"},
        BadLayoutCase{"unknown border icon",
                      Replace(Layout(96, 29, -24), "\"Caption\": \"Test\",",
                              "\"Caption\": \"Test\", \"BorderIcons\": [\"biSystemMenu\", \"biHelp\"],"),
                      "biHelp"},
        BadLayoutCase{"another class's layout", Replace(Layout(96, 29, -24), "\"TTestForm\"", "\"TOther\""),
                      "TOther"},
        BadLayoutCase{"not JSON", QByteArray("{ \"object\": "), "readable"}),
    [](const testing::TestParamInfo<BadLayoutCase>& info) { return CaseName(info.param.what); });

TEST(LayoutReader, AFormWhoseLayoutFailsIsNotLeftBehind)
{
    const int before = Application->ComponentCount();
    EXPECT_THROW(TForm::Create<TTestForm>(Application), EReadError);  // no layout stored for it
    EXPECT_EQ(Application->ComponentCount(), before);
}

} // namespace
