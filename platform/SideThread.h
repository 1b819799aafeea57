// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <utility>

// A thread for work beside its maker's, which starts on another CPU than the one its maker runs
// on, where the process may use another. Linux may start a new thread on its maker's CPU and run
// it first: the maker, the program's main thread, then waits until the kernel moves one of them,
// here 2 to 4 ms of a start-up of 60 in three starts of four. Once the thread runs it may run on
// every CPU its maker may, as any thread.
class SideThread {
public:
    SideThread() = default;
    ~SideThread() { Join(); }
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

    // Starts `work` on the thread; false, with nothing started, where no thread can be made.
    template <class Work>
    bool Start(Work work)
    {
        auto begin = std::make_unique<Begin<Work>>(this, std::move(work));
        if (!Launch(&Run<Work>, begin.get()))
            return false;
        begin.release();
        return true;
    }
    bool Running() const { return running_; }
    // Waits for the work to end.
    void Join();

    // The CPU the thread was kept from at its start, or -1 where it was not: its maker may run on
    // no other.
    int Avoided() const { return avoided_; }
    // The CPU the thread started on, once its work has begun.
    int StartedOn() const { return startedOn_.load(); }

private:
    template <class Work>
    struct Begin {
        Begin(SideThread* t, Work&& w) : thread(t), work(std::move(w)) {}
        SideThread* thread;
        Work work;
    };

    template <class Work>
    static void* Run(void* begin)
    {
        const std::unique_ptr<Begin<Work>> b(static_cast<Begin<Work>*>(begin));
        b->thread->Begun();
        b->work();
        return nullptr;
    }

    bool Launch(void* (*run)(void*), void* begin);
    void Begun();

    pthread_t thread_{};
    bool running_ = false;
    int avoided_ = -1;
    cpu_set_t makersCpus_{};
    std::atomic<int> startedOn_{-1};
};
