#pragma once

#include <array>
#include <cstddef>

/**
    The peak-hold record of one display bin: four held candidates, each with its own countdown.

    A value is held for the update that takes it and the holdUpdates updates after it, unless a
    larger one pushes it out as the smallest of the four. Shared by the spectrum and the
    histogram.

    Threads: [message thread] only.
*/
struct PeakHoldCell
{
    static constexpr std::size_t kSlots = 4;

    std::array<float, kSlots> value{};
    std::array<int, kSlots> countdown{};
    float peak = 0.0f; // what the peak-hold curve draws

    /** Takes one update's value: expires old slots, keeps the new value if it beats the smallest. */
    void push (float newValue, int holdUpdates) noexcept;

    /** Empties all slots and sets every countdown, keeping peak. */
    void restart (int countdownValue) noexcept;
};
