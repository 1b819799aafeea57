// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Reads `condition` every 10 ms until it holds or `bound` has passed; whether it held. For states
// nothing announces to a test (a compositor's tree read over its IPC, a file a program writes, a
// process's state); where the X server reports a change, wait on its event instead (AwaitEvent).
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
