#pragma once

#include <cstddef>

/**
    Counts the heap allocations made on the calling thread while an instance is alive, through
    the global operator new (replaced in AllocationCounter.cpp): ours, the standard containers'
    and JUCE's objects. Blocks taken straight from the C heap (malloc, as juce::HeapBlock and
    FFTW do) are not seen.
*/
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    /** Allocations made on this thread since construction. */
    std::size_t count() const noexcept;

private:
    std::size_t startCount;
    bool wasCounting;
};
