// The wait as the program ships it: the optimised build of trocelo itself, read in its
// disassembly. The counting test runs the loop with an observing step, which keeps every step
// alive whatever the counter is; here nothing observes it but the counter's own reads and writes,
// so the loops are there only while the counter must be stored at each step.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// BusyDelay(std::int32_t) as the linker names it.
constexpr const char* kSymbol = "_Z9BusyDelayi";

struct Instruction {
    unsigned long address;
    std::string text;  // mnemonic and operands
};

std::vector<Instruction> Disassemble(const std::string& program, const std::string& symbol)
{
    const std::string command = std::string(OBJDUMP_PATH) + " -d --no-show-raw-insn --disassemble=" + symbol
                                + " '" + program + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<Instruction> code;
    if (!pipe)
        return code;
    const std::regex line(R"(^\s*([0-9a-f]+):\s+(.*\S)\s*$)");
    char buffer[512];
    std::smatch m;
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        const std::string text(buffer);
        if (std::regex_match(text, m, line))
            code.push_back({std::stoul(m[1], nullptr, 16), m[2]});
    }
    return code;
}

struct Loop {
    unsigned long top, branch;  // the branch back to `top` sits at `branch`
};

// Branches that go back to an earlier place inside the function: its loops.
std::vector<Loop> LoopsIn(const std::vector<Instruction>& code, const std::string& symbol)
{
    const std::regex target("\\b([0-9a-f]+) <" + symbol + "(\\+0x[0-9a-f]+)?>");
    std::vector<Loop> loops;
    std::smatch m;
    for (const Instruction& i : code) {
        // An address after '#' is objdump's note on a data reference, not a branch target.
        const std::string operands = i.text.substr(0, i.text.find('#'));
        if (std::regex_search(operands, m, target)) {
            const unsigned long to = std::stoul(m[1], nullptr, 16);
            if (to <= i.address)
                loops.push_back({to, i.address});
        }
    }
    return loops;
}

std::string Listing(const std::vector<Instruction>& code)
{
    std::string all;
    for (const Instruction& i : code)
        all += "\n  " + i.text;
    return all;
}

TEST(ShippedWait, BusyDelayCountsInTwoLoopsThatStoreTheCounterAtEachStep)
{
    const std::vector<Instruction> code = Disassemble(TROCELO_PROGRAM, kSymbol);
    ASSERT_FALSE(code.empty()) << "no " << kSymbol << " in " << TROCELO_PROGRAM;
    const std::vector<Loop> loops = LoopsIn(code, kSymbol);
    // The passes, and the counter inside each pass.
    ASSERT_GE(loops.size(), 2u) << "the wait does not count:" << Listing(code);
#if defined(__x86_64__)
    // The innermost loop writes the counter to memory on every way round.
    const Loop* inner = &loops.front();
    for (const Loop& l : loops)
        if (l.branch - l.top < inner->branch - inner->top)
            inner = &l;
    const std::regex store(R"(,\s*-?(0x[0-9a-f]+)?\(%[a-z0-9]+\)$)");
    bool stores = false;
    for (const Instruction& i : code)
        if (i.address >= inner->top && i.address <= inner->branch && std::regex_search(i.text, store))
            stores = true;
    EXPECT_TRUE(stores) << "the inner loop keeps its counter in a register:" << Listing(code);
#endif
}

} // namespace
