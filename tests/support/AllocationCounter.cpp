/*
 * Replaces the global operator new and delete so that allocations can be counted per thread. The
 * new operators shown share one malloc-based function that raises a thread-local total while
 * counting is on; a counter reports the growth since its construction.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t allocationsOnThisThread = 0;
thread_local bool countingOnThisThread = false;

void* allocate (std::size_t size)
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;

    // malloc may return null for zero bytes, which would be taken for a failure here.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter() noexcept
    : startCount (allocationsOnThisThread)
    , wasCounting (countingOnThisThread)
{
    countingOnThisThread = true;
}

// Restoring the earlier flag, not clearing it, keeps an enclosing counter running.
AllocationCounter::~AllocationCounter() { countingOnThisThread = wasCounting; }

std::size_t AllocationCounter::count() const noexcept { return allocationsOnThisThread - startCount; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
