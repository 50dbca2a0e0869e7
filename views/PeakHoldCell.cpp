#include "views/PeakHoldCell.h"

#include <cstddef>

void PeakHoldCell::push (float newValue, int holdUpdates) noexcept
{
    // Only start values of the two searches.
    auto largest = -1.0e20f;
    auto smallest = 1.0e20f;
    std::size_t chosen = kSlots; // none

    for (std::size_t k = 0; k < kSlots; ++k)
    {
        // A value that expires in this update still counts in this update's peak.
        largest = value[k] > largest ? value[k] : largest;

        if (--countdown[k] <= 0)
        {
            countdown[k] = 0;
            value[k] = 0.0f;
        }

        if (value[k] < smallest) // ties keep the lower slot
        {
            smallest = value[k];
            chosen = k;
        }
    }

    if (chosen < kSlots && newValue > value[chosen])
    {
        value[chosen] = newValue;
        countdown[chosen] = holdUpdates;
    }

    peak = newValue > largest ? newValue : largest;
}

void PeakHoldCell::restart (int countdownValue) noexcept
{
    value.fill (0.0f);
    countdown.fill (countdownValue);
}
