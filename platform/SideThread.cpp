// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "SideThread.h"

bool SideThread::Launch(void* (*run)(void*), void* begin)
{
    if (running_)
        return false;
    // Set before the thread starts: Begun reads them.
    avoided_ = -1;
    const int here = sched_getcpu();
    if (pthread_getaffinity_np(pthread_self(), sizeof makersCpus_, &makersCpus_) == 0 && here >= 0
        && CPU_ISSET(here, &makersCpus_) && CPU_COUNT(&makersCpus_) > 1) {
        cpu_set_t others = makersCpus_;
        CPU_CLR(here, &others);
        pthread_attr_t elsewhere;
        if (pthread_attr_init(&elsewhere) == 0) {
            avoided_ = here;
            running_ = pthread_attr_setaffinity_np(&elsewhere, sizeof others, &others) == 0
                       && pthread_create(&thread_, &elsewhere, run, begin) == 0;
            pthread_attr_destroy(&elsewhere);
        }
    }
    // A system that refuses the placement (the CPUs left are not the process's to use) gets an
    // ordinary thread.
    if (!running_) {
        avoided_ = -1;
        running_ = pthread_create(&thread_, nullptr, run, begin) == 0;
    }
    return running_;
}

void SideThread::Begun()
{
    startedOn_.store(sched_getcpu());
    if (avoided_ >= 0)
        pthread_setaffinity_np(pthread_self(), sizeof makersCpus_, &makersCpus_);
}

void SideThread::Join()
{
    if (!running_)
        return;
    pthread_join(thread_, nullptr);
    running_ = false;
}
