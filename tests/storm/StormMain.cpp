// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// Random event storms on the real story window, on Qt's offscreen platform.
//
// Each seed drives a fresh story window with a stream of events of every kind a person or a window
// system can send it (StormEvents), and after every event the whole window is checked against what
// the story rules and the layout allow (StormModel); the first breach stops the seed and names it,
// with the events that led there, so the seed can be replayed alone:
//
//     storm_test --seed 42            (or TROCELO_STORM_SEED=42 storm_test)
//     storm_test --seed 42 --trace    (prints every event as it is sent)

#include "StormModel.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace storm;

namespace {

// What the command line asked for, once Parse has checked it. The seeds run in the order listed,
// and a repeated one runs again; the list can be empty only when sum is set, and then no storm is
// run.
struct Options {
    std::vector<std::uint64_t> seeds;
    long long events = 10000;
    bool trace = false;
    QString totalsFile;
    QString report;
    QStringList sumFiles;
    bool sum = false;
};

// Exit status 2 keeps a wrong command line apart from status 1, which main returns for a breach or
// for a totals file that cannot be read or written.
[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: storm_test [--first N --count M | --seed N | --seeds A,B,...] [--events N] [--trace]\n"
                 "                  [--totals FILE]\n"
                 "       storm_test [--report FILE] --sum FILE... (adds up the totals files of several runs)\n"
                 "TROCELO_STORM_SEED=N replays seed N alone.\n");
    std::exit(2);
}

// Collects seeds from --seed, then --seeds, then the --first/--count range, and lets
// TROCELO_STORM_SEED replace them all. A number that fails to parse only clears ok, so these
// options are all read before Usage ends the program.
Options Parse(int argc, char** argv)
{
    QCommandLineParser parser;
    const QCommandLineOption first("first", "first seed of a range", "N", "0");
    const QCommandLineOption count("count", "number of seeds in the range", "M");
    const QCommandLineOption seed("seed", "one seed (may be given again)", "N");
    const QCommandLineOption seeds("seeds", "seeds, separated by commas", "A,B,...");
    const QCommandLineOption events("events", "events per seed", "N", "10000");
    const QCommandLineOption trace("trace", "print every event as it is sent");
    const QCommandLineOption totals("totals", "write the run's totals to FILE", "FILE");
    const QCommandLineOption report("report", "with --sum: write the sum to FILE too", "FILE");
    const QCommandLineOption sum("sum", "add up the totals files named after the options");
    parser.addOptions({first, count, seed, seeds, events, trace, totals, report, sum});
    // The list is built from argv by hand because Parse runs before there is an application object
    // to ask. The program's name stays in front, where QCommandLineParser expects it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments))
        Usage();

    Options o;
    bool ok = true;
    // Parses unsigned decimal numbers, so "-1" and an empty text are refused. After one refusal ok
    // stays false, whatever parses later.
    auto number = [&ok](const QString& text) {
        bool parsed = false;
        const std::uint64_t n = text.toULongLong(&parsed);
        ok = ok && parsed;
        return n;
    };
    for (const QString& s : parser.values(seed))
        o.seeds.push_back(number(s));
    for (const QString& list : parser.values(seeds))
        for (const QString& s : list.split(',', Qt::SkipEmptyParts))
            o.seeds.push_back(number(s));
    // --first is parsed even without --count, so a bad value is refused either way, but only
    // --count adds seeds: --first 5 --count 3 gives 5, 6 and 7.
    const std::uint64_t from = number(parser.value(first));
    if (parser.isSet(count))
        for (std::uint64_t k = 0, n = number(parser.value(count)); k < n; ++k)
            o.seeds.push_back(from + k);
    o.events = static_cast<long long>(number(parser.value(events)));
    o.trace = parser.isSet(trace);
    o.totalsFile = parser.value(totals);
    o.report = parser.value(report);
    o.sum = parser.isSet(sum);
    o.sumFiles = parser.positionalArguments();
    // File names make sense only with --sum, which is a plain flag and finds its files among the
    // positional arguments.
    if (!ok || (!o.sum && !o.sumFiles.isEmpty()))
        Usage();
    // This assigns rather than appends, so a replay runs its seed alone even when the command line
    // names others. An empty variable counts as unset.
    if (const QByteArray replay = qgetenv("TROCELO_STORM_SEED"); !replay.isEmpty()) {
        bool parsed = false;
        o.seeds = {replay.toULongLong(&parsed)};
        if (!parsed) Usage();
    }
    if (o.seeds.empty() && !o.sum)
        o.seeds = {0};
    return o;
}

// The totals files hold one line: seeds events closes fleeSteps jumps.
int Sum(const QStringList& files, const QString& report)
{
    long long seeds = 0;
    Totals all;
    for (const QString& name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "storm: no totals in %s (did that run fail?)\n", qPrintable(name));
            return 1;
        }
        // The newline stays on the fifth piece, where toLongLong ignores it. A line "3 30000 12
        // 450 6" adds 3 seeds and 30000 events.
        const QStringList v = QString::fromUtf8(f.readAll()).split(' ', Qt::SkipEmptyParts);
        if (v.size() != 5) {
            std::fprintf(stderr, "storm: %s is not a totals file\n", qPrintable(name));
            return 1;
        }
        seeds += v[0].toLongLong();
        Totals t;
        t.events = v[1].toLongLong();
        t.closes = v[2].toLongLong();
        t.fleeSteps = v[3].toLongLong();
        t.jumps = v[4].toLongLong();
        all.Add(t);
    }
    const QString line = QStringLiteral("storm totals over %1 seeds: events %2, closes %3, flee steps %4, jumps %5\n")
                             .arg(seeds)
                             .arg(all.events)
                             .arg(all.closes)
                             .arg(all.fleeSteps)
                             .arg(all.jumps);
    std::printf("%s", qPrintable(line));
    if (!report.isEmpty()) {
        QFile out(report);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        out.write(line.toUtf8());
    }
    return 0;
}

// The offscreen platform says what it cannot do (raise a window, grab the keyboard) each time it is
// asked; that tells nothing about the program.
QtMessageHandler previousHandler = nullptr;

// Matches on the start of the text and passes anything else to the handler that was in place
// before, or prints it in Qt's format when there was none.
void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    // Summing needs no window, so it ends before a platform is chosen or an application made.
    if (options.sum)
        return Sum(options.sumFiles, options.report);
    // An old totals file goes first, because a run that breaks returns before writing one. A later
    // --sum then stops at the missing file instead of adding numbers from an earlier run.
    if (!options.totalsFile.isEmpty())
        QFile::remove(options.totalsFile);

    // The platform is loaded while the application is constructed, so this has to come before it.
    // A platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(DropPlatformNotices);
    TApplication application(argv[0]);

    Totals all;
    for (std::uint64_t seed : options.seeds) {
        // A new Storm for each seed starts the random stream, the mouse and the counts afresh,
        // while the application is shared by all seeds.
        Storm storm(seed, options.events, options.trace);
        const std::optional<QString> breach = storm.Run();
        all.Add(storm.Counted());
        if (options.seeds.size() > 1 && !breach)
            std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), storm.Counted().Line().c_str());
        if (breach) {
            std::fprintf(stderr, "storm: seed %llu broke at event %lld: %s\n", static_cast<unsigned long long>(seed),
                         storm.Index(), qPrintable(*breach));
            std::fprintf(stderr, "the events that led there:\n");
            for (const QString& line : storm.Recent())
                std::fprintf(stderr, "  %s\n", qPrintable(line));
            std::fprintf(stderr, "replay: TROCELO_STORM_SEED=%llu %s --events %lld --trace\n",
                         static_cast<unsigned long long>(seed), argv[0], options.events);
            // The first breach ends the run: later seeds are not tried and no totals file is
            // written.
            return 1;
        }
    }
    std::printf("storm: %zu seeds x %lld events: %s\n", options.seeds.size(), options.events, all.Line().c_str());
    if (!options.totalsFile.isEmpty()) {
        QFile f(options.totalsFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        // Sum reads these five numbers back by position, so their order and count must stay the
        // same in both places.
        f.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(options.seeds.size())
                    .arg(all.events)
                    .arg(all.closes)
                    .arg(all.fleeSteps)
                    .arg(all.jumps)
                    .toUtf8());
    }
    return 0;
}
