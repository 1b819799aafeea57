// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "TeardownBound.h"

#include <cstdlib>

// A second thread waits on a condition variable until the destructor sets the flag, and ends the
// process if the bound passes first.
void TeardownBound::Arm(int status, std::chrono::milliseconds bound)
{
    if (watch_.joinable())
        return;
    watch_ = std::thread([this, status, bound] {
        std::unique_lock lock(mutex_);
        if (!closed_.wait_for(lock, bound, [this] { return done_; }))
            std::_Exit(status);
    });
}

TeardownBound::~TeardownBound()
{
    if (!watch_.joinable())
        return;
    {
        // Without the lock the flag could change between the watcher's test and its sleep; the
        // wake-up would be lost and the join would last the whole bound.
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    closed_.notify_one();
    watch_.join();
}
