// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

// The splash window's wait: time spent by counting alone. A negative count returns at once;
// otherwise Count + 1 outer passes each count an inner counter down from 30001 to 0, one step at
// a time. No clock, sleep or message processing is involved, so the wait lasts as long as the
// processor takes to count, and the program does nothing else meanwhile.
void BusyDelay(std::int32_t Count);

// The same loop, calling onStep with the inner counter's new value after every step; BusyDelay is
// this loop with a step that does nothing. The inner counter is volatile, so every step is a
// load and a store the compiler must perform: it can neither shorten the loop nor work out its
// end beforehand.
template <class OnStep>
void BusyDelaySteps(std::int32_t Count, OnStep&& onStep)
{
    if (Count < 0)
        return;
    // Counting the passes down to 0 makes Count + 1 of them without overflow at the largest count.
    for (std::int32_t pass = Count; pass >= 0; --pass) {
        volatile std::int32_t inner = 30001;
        while (inner != 0) {
            const std::int32_t next = inner - 1;
            inner = next;
            onStep(next);
        }
    }
}
