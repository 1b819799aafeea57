// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/SideThread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

std::vector<int> CpusOf(const cpu_set_t& set)
{
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

// The CPUs a thread of this process can be given, whatever CPUs the thread asking was left with:
// a thread of its own asks for every CPU and reads back those the system grants.
std::vector<int> UsableCpus()
{
    std::vector<int> cpus;
    std::thread probe([&cpus] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(cpu, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        CPU_ZERO(&set);
        pthread_getaffinity_np(pthread_self(), sizeof set, &set);
        cpus = CpusOf(set);
    });
    probe.join();
    return cpus;
}

// Runs `check` on a thread of its own that may run on `cpus` only, so that the test's own
// thread keeps its CPUs.
template <class Check>
void OnCpus(const std::vector<int>& cpus, Check check)
{
    std::thread maker([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus)
            CPU_SET(cpu, &set);
        ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof set, &set), 0);
        check();
    });
    maker.join();
}

struct Started {
    int avoided = -1;
    int startedOn = -1;
    std::vector<int> cpusWhileWorking;
    bool worked = false;
};

Started StartOne()
{
    Started s;
    SideThread thread;
    EXPECT_TRUE(thread.Start([&s] {
        cpu_set_t set;
        CPU_ZERO(&set);
        pthread_getaffinity_np(pthread_self(), sizeof set, &set);
        s.cpusWhileWorking = CpusOf(set);
        s.worked = true;
    }));
    thread.Join();
    EXPECT_FALSE(thread.Running());
    s.avoided = thread.Avoided();
    s.startedOn = thread.StartedOn();
    return s;
}

// Its maker may run on two CPUs: the thread starts on the other one, every time, and then may run
// on both, as its maker.
TEST(SideThread, StartsOnTheOtherCpuThenMayRunOnItsMakersCpus)
{
    // Not the test thread's own CPUs: a thread that left its maker with fewer would not skip
    // this test on a machine of two.
    const std::vector<int> allowed = UsableCpus();
    if (allowed.size() < 2)
        GTEST_SKIP() << "this machine lets the test use one CPU";
    const std::vector<int> two{allowed[0], allowed[1]};
    OnCpus(two, [&] {
        for (int round = 0; round < 20; ++round) {
            const Started s = StartOne();
            ASSERT_TRUE(s.worked);
            ASSERT_TRUE(s.avoided == two[0] || s.avoided == two[1]) << "avoided CPU " << s.avoided;
            ASSERT_NE(s.startedOn, s.avoided) << "round " << round;
            ASSERT_TRUE(s.startedOn == two[0] || s.startedOn == two[1]) << "started on CPU " << s.startedOn;
            ASSERT_EQ(s.cpusWhileWorking, two);
        }
    });
}

// A maker that may run on one CPU only gets an ordinary thread there.
TEST(SideThread, WithOneCpuStartsAnOrdinaryThreadThere)
{
    const int cpu = UsableCpus().at(0);
    OnCpus({cpu}, [&] {
        const Started s = StartOne();
        EXPECT_TRUE(s.worked);
        EXPECT_EQ(s.avoided, -1);
        EXPECT_EQ(s.startedOn, cpu);
        EXPECT_EQ(s.cpusWhileWorking, std::vector<int>{cpu});
    });
}

} // namespace
