// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "SideThread.h"

bool SideThread::Launch(void* (*run)(void*), void* begin)
{
    if (running_)
        return false;
    pthread_attr_t elsewhere;
    bool placed = false;
    avoided_ = -1;
    const int here = sched_getcpu();
    if (pthread_getaffinity_np(pthread_self(), sizeof makersCpus_, &makersCpus_) == 0 && here >= 0
        && CPU_ISSET(here, &makersCpus_) && CPU_COUNT(&makersCpus_) > 1 && pthread_attr_init(&elsewhere) == 0) {
        cpu_set_t others = makersCpus_;
        CPU_CLR(here, &others);
        placed = pthread_attr_setaffinity_np(&elsewhere, sizeof others, &others) == 0;
        if (placed)
            avoided_ = here;
        else
            pthread_attr_destroy(&elsewhere);
    }
    // A system that refuses the placement (the CPUs left are not the process's to use) gets an
    // ordinary thread.
    bool made = placed && pthread_create(&thread_, &elsewhere, run, begin) == 0;
    if (placed)
        pthread_attr_destroy(&elsewhere);
    if (!made) {
        avoided_ = -1;
        CPU_ZERO(&makersCpus_);
        made = pthread_create(&thread_, nullptr, run, begin) == 0;
    }
    running_ = made;
    return made;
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
