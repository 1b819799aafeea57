// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A time limit on the program's closing, once its work is done. Armed, it ends the process with
// the program's exit status if the closing has not finished within the bound; otherwise it does
// nothing. It goes (the closing has finished) when the object goes. The program arms it where
// the window system's library can hang at its close: Qt's Wayland connection, as Qt 6.4 closes
// it, now and then leaves its frame-event thread waiting for a read that no thread will make,
// and waits for that thread for ever. The windows are gone by then, so ending the process is what
// the user asked for.
class TeardownBound {
public:
    TeardownBound() = default;
    ~TeardownBound();
    TeardownBound(const TeardownBound&) = delete;
    TeardownBound& operator=(const TeardownBound&) = delete;

    // Starts the count; once armed, later calls change nothing.
    void Arm(int status, std::chrono::milliseconds bound);

private:
    std::mutex mutex_;
    std::condition_variable closed_;
    bool done_ = false;
    std::thread watch_;
};
