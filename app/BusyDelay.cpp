#include "BusyDelay.h"

void BusyDelay(std::int32_t Count)
{
    BusyDelaySteps(Count, [](std::int32_t) {});
}
