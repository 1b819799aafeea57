// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The wait as the program ships it, read in its disassembly: BusyDelay compiled with the flags of
// each optimised build type the program ships in, whatever this build's own type, and the program
// itself where this build is such a one (see CMakeLists.txt). The counting test runs the loop with
// an observing step, which keeps every step alive whatever the counter is; here nothing observes
// it but the counter's own reads and writes, so the loops are there only while the counter must
// be stored at each step.
#include "ShippedWaits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

void PrintTo(const ShippedWaitFile& file, std::ostream* out) { *out << file.path; }

namespace {

// BusyDelay(std::int32_t) as the linker names it.
const QString kSymbol = QStringLiteral("_Z9BusyDelayi");

struct Instruction {
    qulonglong address;
    QString text;  // mnemonic and operands
};

std::vector<Instruction> Disassemble(const QString& program, const QString& symbol)
{
    QProcess objdump;
    objdump.start(QStringLiteral(OBJDUMP_PATH),
                  {"-d", "--no-show-raw-insn", "--disassemble=" + symbol, program});
    std::vector<Instruction> code;
    if (!objdump.waitForFinished(60000))
        return code;
    static const QRegularExpression line(QStringLiteral(R"(^\s*([0-9a-f]+):\s+(.*\S)\s*$)"));
    for (const QString& text : QString::fromUtf8(objdump.readAllStandardOutput()).split('\n'))
        if (const auto m = line.match(text); m.hasMatch())
            code.push_back({m.captured(1).toULongLong(nullptr, 16), m.captured(2)});
    return code;
}

struct Loop {
    qulonglong top, branch;  // the branch back to `top` sits at `branch`
};

// Branches that go back to an earlier place inside the function: its loops.
std::vector<Loop> LoopsIn(const std::vector<Instruction>& code, const QString& symbol)
{
    const QRegularExpression target("\\b([0-9a-f]+) <" + symbol + "(\\+0x[0-9a-f]+)?>");
    std::vector<Loop> loops;
    for (const Instruction& i : code) {
        // An address after '#' is objdump's note on a data reference, not a branch target.
        const QString operands = i.text.section('#', 0, 0);
        if (const auto m = target.match(operands); m.hasMatch()) {
            const qulonglong to = m.captured(1).toULongLong(nullptr, 16);
            if (to <= i.address)
                loops.push_back({to, i.address});
        }
    }
    return loops;
}

std::string Listing(const std::vector<Instruction>& code)
{
    QString all;
    for (const Instruction& i : code)
        all += "\n  " + i.text;
    return all.toStdString();
}

class ShippedWait : public testing::TestWithParam<ShippedWaitFile> {};

TEST_P(ShippedWait, BusyDelayCountsInTwoLoopsThatStoreTheCounterAtEachStep)
{
    const char* file = GetParam().path;
    const std::vector<Instruction> code = Disassemble(QString::fromUtf8(file), kSymbol);
    ASSERT_FALSE(code.empty()) << "no " << kSymbol.toStdString() << " in " << file;
    const std::vector<Loop> loops = LoopsIn(code, kSymbol);
    // The passes, and the counter inside each pass.
    ASSERT_GE(loops.size(), 2u) << "the wait does not count:" << Listing(code);
#if defined(__x86_64__)
    // The innermost loop writes the counter to memory on every way round.
    const Loop* inner = &loops.front();
    for (const Loop& l : loops)
        if (l.branch - l.top < inner->branch - inner->top)
            inner = &l;
    static const QRegularExpression store(QStringLiteral(R"(,\s*-?(0x[0-9a-f]+)?\(%[a-z0-9]+\)$)"));
    bool stores = false;
    for (const Instruction& i : code)
        if (i.address >= inner->top && i.address <= inner->branch && store.match(i.text).hasMatch())
            stores = true;
    EXPECT_TRUE(stores) << "the inner loop keeps its counter in a register:" << Listing(code);
#endif
}

INSTANTIATE_TEST_SUITE_P(AsShipped, ShippedWait, testing::ValuesIn(ShippedWaitFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
