// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Font.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/LayoutReader.h"
#include "platform/Panel.h"
#include "platform/Button.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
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

// A label is read a property at a time (its caption before its font); it ends sized to its
// caption in the font it ends with: its own, the window's, or the window's scaled to the screen.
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

    for (const auto& [name, align] : {std::pair{"alNone", TAlign::alNone}, std::pair{"alLeft", TAlign::alLeft},
                                      std::pair{"alClient", TAlign::alClient}}) {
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
        BadLayoutCase{"unknown enumeration value", Layout(96, 29, -24, ", \"Align\": \"alBottom\""), "alBottom"},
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
