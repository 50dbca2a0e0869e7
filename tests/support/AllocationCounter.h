#pragma once

#include <cstddef>

/**
    Counts the heap allocations made on the calling thread while an instance is alive.
    Backed by replacements of the global operator new in AllocationCounter.cpp.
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
