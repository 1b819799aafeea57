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

std::vector<int> AllowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return CpusOf(set);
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
    const std::vector<int> allowed = AllowedCpus();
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
    const int cpu = AllowedCpus().at(0);
    OnCpus({cpu}, [&] {
        const Started s = StartOne();
        EXPECT_TRUE(s.worked);
        EXPECT_EQ(s.avoided, -1);
        EXPECT_EQ(s.startedOn, cpu);
        EXPECT_EQ(s.cpusWhileWorking, std::vector<int>{cpu});
    });
}

} // namespace
