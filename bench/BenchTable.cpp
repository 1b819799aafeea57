// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// Puts the in-process results (Google Benchmark's JSON) and the start-up results (bench_startup's
// JSON) side by side as one table: trocelo, the bare-Qt baseline of the same run, their ratio and
// the goal for it. Medians throughout.
//
//   bench_table [--inprocess FILE] [--startup FILE] [--first-paint FILE]... [--hand-over FILE]... [--check]
//
// --first-paint: a run of start-up alone (bench_startup --start-up-only), one exec -> splash
// painted row for each, in the order given; with any, the --startup run gives no such row of its
// own, only the hand-over, memory and idle rows.
// --hand-over: a run of start-up under another window manager (bench_startup --wm NAME), one
// splash unmapped -> story painted row for each, after the --startup run's, against the bare
// program of that same run.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QSysInfo>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <map>
#include <utility>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

QTextStream out(stdout);

// With --check: what makes the results unusable (a missing or failed benchmark, a benchmark that
// repainted nothing, a busy wait of the wrong length). Timings are never checked.
QStringList problems;

std::optional<QJsonObject> ReadJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_table: cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        std::fprintf(stderr, "bench_table: %s is not a JSON object\n", qPrintable(path));
        return std::nullopt;
    }
    return doc.object();
}

double Median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !(v >= 0); }), values.end());
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
    QString measure;
    QString trocelo;
    QString bare;
    QString ratio;
    QString goal;
    QString verdict;
};

QString Number(double v, int decimals)
{
    if (std::isnan(v))
        return QStringLiteral("n/a");
    return QString::number(v, 'f', decimals);
}

// A ratio row: the goal is met when trocelo / bare is at most `most`.
Row RatioRow(const QString& measure, double trocelo, double bare, double most, int decimals)
{
    const double ratio = trocelo / bare;
    Row row{measure, Number(trocelo, decimals), Number(bare, decimals), Number(ratio, 2),
            QStringLiteral("<= %1").arg(most, 0, 'f', 2), {}};
    row.verdict = std::isnan(ratio) ? QStringLiteral("n/a") : ratio <= most ? QStringLiteral("met") : QStringLiteral("MISSED");
    return row;
}

// Google Benchmark's results by run name: the median aggregate where there are repetitions,
// else the single run.
struct InProcess {
    std::map<QString, QJsonObject> byName;

    explicit InProcess(const QJsonObject& root)
    {
        for (const QJsonValue& v : root.value("benchmarks").toArray()) {
            const QJsonObject b = v.toObject();
            const QString name = b.value("run_name").toString(b.value("name").toString());
            const QString type = b.value("run_type").toString();
            if (type == "aggregate" && b.value("aggregate_name").toString() == "median")
                byName[name] = b;
            else if (type != "aggregate" && !byName.count(name))
                byName[name] = b;
        }
    }

    // CPU time per iteration, in microseconds.
    double Micros(const QString& name) const
    {
        auto it = byName.find(name);
        if (it == byName.end()) {
            problems << name + ": no result";
            return NAN;
        }
        if (it->second.value("error_occurred").toBool()) {
            problems << name + ": " + it->second.value("error_message").toString();
            return NAN;
        }
        if (it->second.contains("paints") && !(it->second.value("paints").toDouble() > 0))
            problems << name + ": repainted nothing";
        const QString unit = it->second.value("time_unit").toString();
        const double scale = unit == "ns" ? 1e-3 : unit == "us" ? 1 : unit == "ms" ? 1e3 : unit == "s" ? 1e6 : NAN;
        return it->second.value("cpu_time").toDouble(NAN) * scale;
    }

    double Counter(const QString& name, const QString& counter) const
    {
        auto it = byName.find(name);
        if (it == byName.end())
            return NAN;
        return it->second.value(counter).toDouble(NAN);
    }
};

void AddInProcess(const QJsonObject& root, std::vector<Row>& rows)
{
    const InProcess r(root);
    rows.push_back(RatioRow("Story window from its layout (us)", r.Micros("story_window/trocelo"),
                            r.Micros("story_window/bare"), 1.5, 1));
    rows.push_back(RatioRow("Mouse move over Nicolau, repainted (us)", r.Micros("mouse_move/trocelo"),
                            r.Micros("mouse_move/bare"), 1.2, 1));
    rows.push_back(RatioRow("Click along the chain, label re-sized (us)", r.Micros("click/trocelo"),
                            r.Micros("click/bare"), 1.2, 1));

    const double nsPerStep = r.Counter("busy_delay/trocelo/5000", "ns_per_step");
    const double bareNsPerStep = r.Counter("busy_delay/bare/5000", "ns_per_step");
    rows.push_back({"BusyDelay(5000): ns per inner step", Number(nsPerStep, 3), Number(bareNsPerStep, 3),
                    Number(nsPerStep / bareNsPerStep, 2), "", ""});
    const double steps = r.Counter("busy_delay/trocelo/5000", "steps");
    const double expected = 5001.0 * 30001.0;
    if (!(steps == expected))
        problems << QStringLiteral("busy_delay/trocelo/5000: %1 inner steps, not %2").arg(steps, 0, 'f', 0).arg(expected, 0, 'f', 0);
    rows.push_back({"BusyDelay(5000): inner steps", Number(steps, 0), Number(expected, 0), "", "= 150035001",
                    std::isnan(steps) ? QStringLiteral("n/a") : steps == expected ? QStringLiteral("met") : QStringLiteral("WRONG")});
}

std::vector<double> Samples(const QJsonObject& program, const QString& key)
{
    std::vector<double> values;
    for (const QJsonValue& v : program.value(key).toArray())
        values.push_back(v.toDouble(NAN));
    return values;
}

// Trocelo's splash is painted no later than the bare program's window, on any machine's fonts.
constexpr double FirstPaintGoal = 1.00;

QString FirstPaintMeasure(const QJsonObject& root)
{
    const int faces = root.value("faces").toInt(-1);
    return faces < 0 ? QStringLiteral("Start-up: exec -> splash painted (ms)")
                     : QStringLiteral("Start-up: exec -> splash painted, %1 faces (ms)").arg(faces);
}

// A run of start-up alone (bench_startup --start-up-only): its first-paint row.
void AddFirstPaint(const QJsonObject& root, const QString& file, std::vector<Row>& rows)
{
    const QJsonObject programs = root.value("programs").toObject();
    const QJsonObject trocelo = programs.value("trocelo").toObject();
    const QJsonObject bare = programs.value("bare").toObject();
    for (const auto& [name, program] : {std::pair{"trocelo", trocelo}, std::pair{"bare", bare}})
        if (std::isnan(Median(Samples(program, "exec_to_first_paint_ms"))))
            problems << QStringLiteral("start-up in %1, %2: no exec_to_first_paint_ms").arg(file, name);
    rows.push_back(RatioRow(FirstPaintMeasure(root), Median(Samples(trocelo, "exec_to_first_paint_ms")),
                            Median(Samples(bare, "exec_to_first_paint_ms")), FirstPaintGoal, 1));
}

// Trocelo's story window is painted, once the splash is gone, in at most half the time the bare
// program takes to put its window up.
constexpr double HandOverGoal = 0.5;

// A run of start-up under the window manager it names: its hand-over row, and how long the splash
// stayed up in that run, for information: under a manager that never answers the question for a
// frame, the story window waits for what is left of the 200 ms since the splash put it.
void AddHandOver(const QJsonObject& root, const QString& file, std::vector<Row>& rows)
{
    const QJsonObject programs = root.value("programs").toObject();
    const QJsonObject trocelo = programs.value("trocelo").toObject();
    const QJsonObject bare = programs.value("bare").toObject();
    const double handOver = Median(Samples(trocelo, "unmap_to_story_paint_ms"));
    const double bareFirst = Median(Samples(bare, "exec_to_first_paint_ms"));
    if (std::isnan(handOver))
        problems << QStringLiteral("hand-over in %1, trocelo: no unmap_to_story_paint_ms").arg(file);
    if (std::isnan(bareFirst))
        problems << QStringLiteral("hand-over in %1, bare: no exec_to_first_paint_ms").arg(file);
    const QString manager = root.value("window_manager").toString(QStringLiteral("?"));
    rows.push_back(RatioRow(QStringLiteral("Start-up, %1: splash unmapped -> story painted (ms)").arg(manager),
                            handOver, bareFirst, HandOverGoal, 1));
    rows.push_back({QStringLiteral("Start-up, %1: splash on screen, busy wait (ms)").arg(manager),
                    Number(Median(Samples(trocelo, "splash_shown_ms")), 0), "", "", "", ""});
}

// The whole start-up with the story window idle; its first-paint row only where no run of
// start-up alone gives that row.
void AddStartup(const QJsonObject& root, bool firstPaintRow, const std::vector<Row>& handOverRows,
                std::vector<Row>& rows)
{
    const QJsonObject programs = root.value("programs").toObject();
    const QJsonObject trocelo = programs.value("trocelo").toObject();
    const QJsonObject bare = programs.value("bare").toObject();
    const QJsonObject bareMaximized = programs.value("bare-maximized").toObject();
    const double bareFirst = Median(Samples(bare, "exec_to_first_paint_ms"));
    for (const char* key : {"exec_to_first_paint_ms", "unmap_to_story_paint_ms", "peak_rss_kib", "idle_cpu_ms"})
        for (const auto& [name, program] : {std::pair{"trocelo", trocelo}, std::pair{"bare", bare},
                                            std::pair{"bare-maximized", bareMaximized}})
            if (QString(key) != "unmap_to_story_paint_ms" || QString(name) == "trocelo")
                if (std::isnan(Median(Samples(program, key))))
                    problems << QStringLiteral("start-up, %1: no %2").arg(name, key);

    if (firstPaintRow)
        rows.push_back(RatioRow(FirstPaintMeasure(root), Median(Samples(trocelo, "exec_to_first_paint_ms")), bareFirst,
                                FirstPaintGoal, 1));
    rows.push_back(RatioRow("Start-up: splash unmapped -> story painted (ms)",
                            Median(Samples(trocelo, "unmap_to_story_paint_ms")), bareFirst, HandOverGoal, 1));
    rows.insert(rows.end(), handOverRows.begin(), handOverRows.end());
    rows.push_back({"Start-up: splash on screen, busy wait (ms)", Number(Median(Samples(trocelo, "splash_shown_ms")), 0),
                    "", "", "", ""});
    const double peak = Median(Samples(trocelo, "peak_rss_kib")) / 1024;
    // Against the splash-size window for the record only: the story window is maximized, and its
    // backing store alone is most of the difference. The maximized bare window is the measure.
    const double bareSmall = Median(Samples(bare, "peak_rss_kib")) / 1024;
    rows.push_back({"Peak memory, bare splash-size window (MiB)", Number(peak, 1), Number(bareSmall, 1),
                    Number(peak / bareSmall, 2), "", ""});
    rows.push_back(RatioRow("Peak memory, bare window maximized (MiB)", peak,
                            Median(Samples(bareMaximized, "peak_rss_kib")) / 1024, 1.10, 1));
    const double idle = Median(Samples(trocelo, "idle_cpu_ms"));
    const double idleSeconds = root.value("idle_ms").toDouble() / 1000;
    rows.push_back({QStringLiteral("CPU in %1 s idle, story window shown (ms)").arg(idleSeconds), Number(idle, 2),
                    Number(Median(Samples(bare, "idle_cpu_ms")), 2), "", "< 10 ms",
                    std::isnan(idle) ? QStringLiteral("n/a") : idle < 10 ? QStringLiteral("met") : QStringLiteral("MISSED")});
    rows.push_back({"Repaints while idle", Number(Median(Samples(trocelo, "idle_paints")), 0),
                    Number(Median(Samples(bare, "idle_paints")), 0), "", "", ""});
}

void Print(const std::vector<Row>& rows)
{
    const Row header{"Measure (median)", "trocelo", "bare Qt", "ratio", "goal", ""};
    std::vector<Row> all{header};
    all.insert(all.end(), rows.begin(), rows.end());
    int widths[6] = {};
    for (const Row& r : all) {
        const QString cells[6] = {r.measure, r.trocelo, r.bare, r.ratio, r.goal, r.verdict};
        for (int i = 0; i < 6; ++i)
            widths[i] = std::max(widths[i], static_cast<int>(cells[i].size()));
    }
    auto line = [&](const Row& r) {
        const QString cells[6] = {r.measure, r.trocelo, r.bare, r.ratio, r.goal, r.verdict};
        QString text = cells[0].leftJustified(widths[0]);
        for (int i = 1; i < 6; ++i)
            text += "  " + (i < 4 ? cells[i].rightJustified(widths[i]) : cells[i].leftJustified(widths[i]));
        out << text.trimmed() << "\n";
    };
    line(header);
    int total = 0;
    for (int w : widths)
        total += w + 2;
    out << QString(total - 2, '-') << "\n";
    for (const Row& r : rows)
        line(r);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString inprocess, startup;
    QStringList firstPaints, handOvers;
    bool check = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--inprocess" && i + 1 < args.size()) inprocess = args[++i];
        else if (args[i] == "--startup" && i + 1 < args.size()) startup = args[++i];
        else if (args[i] == "--first-paint" && i + 1 < args.size()) firstPaints << args[++i];
        else if (args[i] == "--hand-over" && i + 1 < args.size()) handOvers << args[++i];
        else if (args[i] == "--check") check = true;
        else {
            std::fprintf(stderr, "usage: bench_table [--inprocess FILE] [--startup FILE] [--first-paint FILE]... "
                                 "[--hand-over FILE]... [--check]\n");
            return 2;
        }
    }
    std::vector<Row> rows;
    QStringList runs;
    if (!inprocess.isEmpty()) {
        const auto root = ReadJson(inprocess);
        if (!root)
            return 1;
        AddInProcess(*root, rows);
        const auto reps = root->value("benchmarks").toArray();
        int repetitions = 0;
        for (const QJsonValue& v : reps)
            repetitions = std::max(repetitions, v.toObject().value("repetitions").toInt());
        runs << QStringLiteral("in-process: median of %1 repetitions, CPU time per iteration").arg(repetitions);
    }
    // The first-paint rows first among the start-up rows, in the order given.
    std::vector<Row> firstPaintRows;
    for (const QString& file : firstPaints) {
        const auto root = ReadJson(file);
        if (!root)
            return 1;
        AddFirstPaint(*root, file, firstPaintRows);
        runs << QStringLiteral("start-up alone, %1 faces: median of %2 runs of each program, alternately")
                    .arg(root->value("faces").toInt(-1))
                    .arg(root->value("runs").toInt());
    }
    rows.insert(rows.end(), firstPaintRows.begin(), firstPaintRows.end());
    // The hand-over rows under other window managers, beside the --startup run's own.
    std::vector<Row> handOverRows;
    QStringList handOverRuns;
    for (const QString& file : handOvers) {
        const auto root = ReadJson(file);
        if (!root)
            return 1;
        AddHandOver(*root, file, handOverRows);
        handOverRuns << QStringLiteral("start-up under %1: median of %2 runs of each program, alternately")
                    .arg(root->value("window_manager").toString(QStringLiteral("?")))
                    .arg(root->value("runs").toInt());
    }
    if (!startup.isEmpty()) {
        const auto root = ReadJson(startup);
        if (!root)
            return 1;
        AddStartup(*root, firstPaints.isEmpty(), handOverRows, rows);
        runs << QStringLiteral("start-up with the story window idle: median of %1 runs of each program, alternately")
                    .arg(root->value("runs").toInt());
    } else {
        rows.insert(rows.end(), handOverRows.begin(), handOverRows.end());
    }
    runs << handOverRuns;
    out << "Trocelo benchmarks, " << QDateTime::currentDateTime().toString(Qt::ISODate) << ", "
        << QThread::idealThreadCount() << " CPUs, " << QSysInfo::prettyProductName() << "\n"
        << runs.join('\n') << "\n\n";
    Print(rows);
    out.flush();
    if (check && !problems.isEmpty()) {
        for (const QString& p : problems)
            std::fprintf(stderr, "bench_table: %s\n", qPrintable(p));
        return 1;
    }
    return 0;
}
