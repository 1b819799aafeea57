// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// In-process benchmarks on Qt's offscreen platform, each beside the least that bare Qt does for
// the same result. Pairs are named "<measure>/trocelo" and "<measure>/bare"; bench_table puts
// them side by side.
#include "app/BusyDelay.h"
#include "forms/StoryRules.h"
#include "forms/UnitTrocelo.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

// Counts the paint events a widget receives, so each benchmark can show that it repainted.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

bool WaitExposed(QWidget* window)
{
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    return window->windowHandle() && window->windowHandle()->isExposed();
}

// Delivers one pointer motion to the widget, as the window system's event would arrive, and lets
// Qt repaint what changed. Kept out of line so a profiler can single it out.
[[gnu::noinline]] void MoveOverAndRepaint(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QApplication::processEvents();
}

QFont PixelFont(const char* family, int pixels, bool bold = false)
{
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void SetTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, color);
    widget->setPalette(palette);
}

const QColor Navy(0, 0, 128);
const QColor Purple(128, 0, 128);

const std::array<const char*, 3> ChainLines{StoryRules::JoaoLine, StoryRules::JoseLine, StoryRules::DinizLine};

// ---------------------------------------------------------------------------------------------
// The story window from its layout, against the same controls built by direct Qt calls (read,
// bind, scale and build, then free, against build and free).

void StoryWindowTrocelo(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<TFormTrocelo> form(TForm::Create<TFormTrocelo>(Application));
        benchmark::DoNotOptimize(form.get());
    }
}

struct StoryLine {
    const char* text;
    int left, top;
};

// What a bare Qt program does for a fleeing listener: on every motion over the button, the
// message line asks why he flees, the button jumps 10 px up and to the left (wrapping at the
// window's edges, measured from its outer size), and the next listener becomes usable.
class FleeingButton : public QPushButton {
public:
    FleeingButton(const char* name, const char* line, QWidget* parent)
        : QPushButton(QString::fromUtf8(name), parent), line_(QString::fromUtf8(line))
    {
    }
    QLabel* message = nullptr;
    QPushButton* next = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        message->setText(line_);
        message->adjustSize();
        const QWidget* w = window();
        const int top = y() > 4 ? y() - 10 : w->frameGeometry().height() - height() - 10;
        const int left = x() > 2 ? x() - 10 : w->frameGeometry().width() - width() - 10;
        move(left, top);
        if (next)
            next->setEnabled(true);
        QPushButton::mouseMoveEvent(event);
    }

private:
    QString line_;
};

// The story window as a Qt programmer would write it by hand: a scrolling window, two raised
// panels, six labels, five character buttons and a close button with its glyph, each with its
// position, font, colour, enabled flag and handler.
struct DirectStoryWindow {
    std::unique_ptr<QScrollArea> window;
    QLabel* message = nullptr;
    // João, José, Diniz, Nicolau, Jacinto.
    std::array<QPushButton*, 5> listeners{};
};

DirectStoryWindow BuildStoryWindowDirect()
{
    DirectStoryWindow built;
    built.window = std::make_unique<QScrollArea>();
    QScrollArea* window = built.window.get();
    window->setWindowTitle("FormTrocelo");
    window->setFrameShape(QFrame::NoFrame);
    window->setGeometry(-1, 207, 795, 530);
    window->setFont(PixelFont("Cantarell", 24));
    SetTextColor(window, Navy);
    // The client fills the window; on the benchmarks' screen a fled button stays within it, so
    // neither window needs a scroll bar.
    auto* client = new QWidget;
    client->setMinimumSize(674, 498);
    window->setWidgetResizable(true);
    window->setWidget(client);

    auto* story = new QFrame(client);
    story->setFrameStyle(QFrame::Panel | QFrame::Raised);
    story->setAutoFillBackground(true);
    story->setGeometry(118, 32, 556, 233);
    static const StoryLine lines[] = {
        {"Numa manhã de domingo, o Mestre do Himalaia", 20, 22},
        {"proferia Seu sermão a uma multidão de ouvintes.", 17, 54},
        {"João, José, Diniz, Nicolau e Jacinto assistiam", 36, 110},
        {"atentamente ao sermão quando, de repente,", 41, 142},
        {"o Mestre dirigiu-lhes o olhar e disse:", 83, 174},
    };
    for (const auto& line : lines) {
        auto* label = new QLabel(QString::fromUtf8(line.text), story);
        label->setFont(PixelFont("Cantarell", 24));
        SetTextColor(label, Navy);
        label->setAutoFillBackground(true);
        label->move(line.left, line.top);
        label->adjustSize();
    }

    auto* messagePanel = new QFrame(client);
    messagePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    messagePanel->setAutoFillBackground(true);
    messagePanel->setGeometry(122, 369, 548, 48);
    auto* message = new QLabel(" ", messagePanel);
    message->setAutoFillBackground(true);
    message->move(11, 12);
    message->adjustSize();
    built.message = message;

    auto& [joao, jose, diniz, nicolau, jacinto] = built.listeners;
    joao = new QPushButton(QString::fromUtf8("João"), client);
    jose = new QPushButton(QString::fromUtf8("José"), client);
    auto* fleeingNicolau = new FleeingButton("Nicolau", StoryRules::NicolauLine, client);
    auto* fleeingJacinto = new FleeingButton("Jacinto", StoryRules::JacintoLine, client);
    diniz = new QPushButton("Diniz", client);
    nicolau = fleeingNicolau;
    jacinto = fleeingJacinto;
    fleeingNicolau->message = fleeingJacinto->message = message;
    fleeingNicolau->next = jacinto;
    const int lefts[] = {118, 233, 348, 462, 577};
    for (size_t i = 0; i < built.listeners.size(); ++i) {
        QPushButton* button = built.listeners[i];
        button->setFont(PixelFont("Quicksand", 24, true));
        SetTextColor(button, i == 0 ? Purple : Navy);
        button->setGeometry(lefts[i], 292, 97, 45);
        button->setEnabled(i == 0);
        button->setMouseTracking(true);
    }
    auto answer = [message](QPushButton* button, const char* line, QPushButton* next) {
        QObject::connect(button, &QPushButton::clicked, message, [message, line, next] {
            message->setText(QString::fromUtf8(line));
            message->adjustSize();
            next->setEnabled(true);
        });
    };
    answer(joao, StoryRules::JoaoLine, jose);
    answer(jose, StoryRules::JoseLine, diniz);
    answer(diniz, StoryRules::DinizLine, nicolau);

    auto* close = new QPushButton("&Fechar", client);
    close->setIcon(QIcon(QPixmap(":/platform/close-glyph.xpm").copy(0, 0, 18, 18)));
    close->setFont(PixelFont("Cantarell", 16, true));
    SetTextColor(close, Navy);
    close->setGeometry(350, 473, 91, 25);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    return built;
}

void StoryWindowBare(benchmark::State& state)
{
    for (auto _ : state) {
        auto built = BuildStoryWindowDirect();
        benchmark::DoNotOptimize(built.window.get());
    }
}

// ---------------------------------------------------------------------------------------------
// One mouse move over a fleeing button, handled and repainted; one click along the chain with
// the message line's re-size. Both windows are shown maximized, as the program shows its own,
// and brought to where Nicolau flees.

struct ShownStoryWindow {
    ShownStoryWindow() : form(TForm::Create<TFormTrocelo>(Application))
    {
        form->Show();
        exposed = WaitExposed(form.get());
        form->Button1->Press();
        form->Button2->Press();
        form->Button5->Press();
        QApplication::processEvents();
    }
    std::unique_ptr<TFormTrocelo> form;
    bool exposed = false;
};

struct ShownDirectWindow {
    ShownDirectWindow() : built(BuildStoryWindowDirect())
    {
        built.window->showMaximized();
        exposed = WaitExposed(built.window.get());
        for (int i : {0, 1, 2})
            built.listeners[i]->click();
        QApplication::processEvents();
    }
    DirectStoryWindow built;
    bool exposed = false;
};

void MouseMoveTrocelo(benchmark::State& state)
{
    ShownStoryWindow shown;
    if (!shown.exposed || !shown.form->Button3->Enabled()) {
        state.SkipWithError("the story window did not come up with Nicolau enabled");
        return;
    }
    PaintCounter counter(shown.form->Button3);
    for (auto _ : state) {
        MoveOverAndRepaint(shown.form->Button3);
    }
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}

void MouseMoveBare(benchmark::State& state)
{
    ShownDirectWindow shown;
    QPushButton* nicolau = shown.built.listeners[3];
    if (!shown.exposed || !nicolau->isEnabled()) {
        state.SkipWithError("the bare window did not come up with Nicolau enabled");
        return;
    }
    PaintCounter counter(nicolau);
    for (auto _ : state) {
        MoveOverAndRepaint(nicolau);
    }
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}

void ClickTrocelo(benchmark::State& state)
{
    ShownStoryWindow shown;
    if (!shown.exposed) {
        state.SkipWithError("the story window was not exposed");
        return;
    }
    const std::array<TButton*, 3> chain{shown.form->Button1, shown.form->Button2, shown.form->Button5};
    PaintCounter counter(shown.form->Label2);
    size_t next = 0;
    for (auto _ : state) {
        chain[next]->Press();
        QApplication::processEvents();
        next = (next + 1) % chain.size();
    }
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}

// The bare counterpart of a click's effect: the message line's text set and its size adjusted.
void ClickBare(benchmark::State& state)
{
    ShownDirectWindow shown;
    if (!shown.exposed) {
        state.SkipWithError("the bare window was not exposed");
        return;
    }
    QLabel* label = shown.built.message;
    PaintCounter counter(label);
    size_t next = 0;
    for (auto _ : state) {
        label->setText(QString::fromUtf8(ChainLines[next]));
        label->adjustSize();
        QApplication::processEvents();
        next = (next + 1) % ChainLines.size();
    }
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}

// ---------------------------------------------------------------------------------------------
// The busy wait: time per inner step, and how many steps it makes.

// Steps of the busy wait with this count, counted through the loop BusyDelay runs.
double CountedSteps(std::int32_t count)
{
    std::uint64_t steps = 0;
    BusyDelaySteps(count, [&steps](std::int32_t) { ++steps; });
    return static_cast<double>(steps);
}

void ReportSteps(benchmark::State& state, double steps)
{
    state.counters["steps"] = steps;
    state.counters["ns_per_step"] =
        benchmark::Counter(steps * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BusyDelayTrocelo(benchmark::State& state)
{
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        BusyDelay(count);
    ReportSteps(state, CountedSteps(count));
}

// The least a counting wait can be: a volatile counter counted down, with the same passes.
void BareCountDown(std::int32_t count)
{
    for (std::int32_t pass = count; pass >= 0; --pass) {
        volatile std::int32_t inner = 30001;
        while (inner != 0) {
            const std::int32_t next = inner - 1;
            inner = next;
        }
    }
}

void BusyDelayBare(benchmark::State& state)
{
    const auto count = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        BareCountDown(count);
    ReportSteps(state, (static_cast<double>(count) + 1) * 30001);
}

QtMessageHandler qtMessages = nullptr;

// The offscreen platform says so on every Show; the benchmarks' output has no use for it.
void DropRaiseNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support raise()"))
        return;
    qtMessages(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtMessages = qInstallMessageHandler(DropRaiseNotice);
    TApplication application(argv[0]);

    benchmark::RegisterBenchmark("story_window/trocelo", StoryWindowTrocelo)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("story_window/bare", StoryWindowBare)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("mouse_move/trocelo", MouseMoveTrocelo)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("mouse_move/bare", MouseMoveBare)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("click/trocelo", ClickTrocelo)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("click/bare", ClickBare)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("busy_delay/trocelo", BusyDelayTrocelo)->Arg(5000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("busy_delay/bare", BusyDelayBare)->Arg(5000)->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
