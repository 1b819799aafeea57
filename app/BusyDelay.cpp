// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "BusyDelay.h"

void BusyDelay(std::int32_t Count)
{
    BusyDelaySteps(Count, [](std::int32_t) {});
}
