/*
 * Chooses which build of the pixel loops the program runs. LaneKernels::kernels makes a table of
 * function pointers from a lane type; the one-lane type is here, and x86 builds add tables for
 * four and eight lanes. One static pointer, set at its first use from what the CPU supports, names
 * the table in use: chosen() reads it and useLanesOf() replaces it. A table reference taken before
 * such a replacement keeps naming the earlier table.
 */
#include "raster/PixelKernels.h"

#include "raster/LaneKernels.h"

#include <cmath>
#include <cstring>

#if DRAVLIN_X86_LANES
extern const PixelKernels kSse2PixelKernels;
extern const PixelKernels kAvx2PixelKernels;
#endif

namespace
{
/** One lane in plain C++, as the vector lanes compute it: the kernels for CPUs without SSE2, and
    the reference the wider ones are held to. */
struct Scalar
{
    using Ints = juce::int32;
    using Floats = float;
    static constexpr int width = 1;

    static Ints set (int v) noexcept { return v; }
    static Ints counting() noexcept { return 0; }

    static Ints load (const void* p) noexcept
    {
        Ints v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    static void store (void* p, Ints v) noexcept { std::memcpy (p, &v, sizeof (v)); }

    // Added as unsigned, so that overflow wraps as it does in a vector lane; signed overflow would
    // be undefined.
    static Ints add (Ints a, Ints b) noexcept { return fromBits (bits (a) + bits (b)); }
    static Ints sub (Ints a, Ints b) noexcept { return fromBits (bits (a) - bits (b)); }
    // -1 has all its bits set, so the result works as a mask for select, bitAnd and andNot.
    static Ints greater (Ints a, Ints b) noexcept { return a > b ? -1 : 0; }
    static Ints bitAnd (Ints a, Ints b) noexcept { return a & b; }
    static Ints bitOr (Ints a, Ints b) noexcept { return a | b; }
    static Ints andNot (Ints mask, Ints b) noexcept { return ~mask & b; }
    static bool noneSet (Ints mask) noexcept { return mask == 0; }
    static Ints select (Ints mask, Ints ifSet, Ints ifClear) noexcept
    {
        return (mask & ifSet) | (~mask & ifClear);
    }

    // Expects an empty upper half, since the copy is merged by OR: 0x00000080 becomes 0x00800080.
    static Ints spreadLowHalf (Ints a) noexcept { return fromBits (bits (a) | (bits (a) << 16)); }
    // Keeps bytes 1 and 3, each in a 16-bit half with room to multiply: 0x80402010 becomes
    // 0x00800020.
    static Ints highBytesDown (Ints a) noexcept { return fromBits ((bits (a) >> 8) & 0x00ff00ffu); }
    static Ints lowBytesUp (Ints a) noexcept { return fromBits ((bits (a) << 8) & 0xff00ff00u); }
    static Ints alphaDown (Ints a) noexcept { return fromBits (bits (a) >> 24); }
    static Ints add16 (Ints a, Ints b) noexcept
    {
        return halves (a, b, [] (int x, int y) { return x + y; });
    }
    static Ints sub16 (Ints a, Ints b) noexcept
    {
        return halves (a, b, [] (int x, int y) { return x - y; });
    }
    static Ints mul16 (Ints a, Ints b) noexcept
    {
        return halves (a, b, [] (int x, int y) { return x * y; });
    }
    static Ints min16 (Ints a, Ints b) noexcept
    {
        // Compared as signed halves, as the vector minimum does: 0xffff counts as -1 and is less
        // than 1.
        return halves (a, b, [] (int x, int y) { return (juce::int16) x < (juce::int16) y ? x : y; });
    }

    static Floats setF (float v) noexcept { return v; }
    static Floats toFloats (Ints a) noexcept { return (float) a; }
    // Rounded to the nearest, halves to even, as the vector conversions round.
    static Ints roundToInts (Floats a) noexcept { return (Ints) std::nearbyint (a); }
    static Floats addF (Floats a, Floats b) noexcept { return a + b; }
    static Floats subF (Floats a, Floats b) noexcept { return a - b; }
    static Floats mulF (Floats a, Floats b) noexcept { return a * b; }
    static Floats minF (Floats a, Floats b) noexcept { return a < b ? a : b; }
    static Floats maxF (Floats a, Floats b) noexcept { return a > b ? a : b; }

    static void storeDown (Ints v, juce::uint8* pixel, size_t, int rows) noexcept
    {
        if (rows > 0)
            store (pixel, v);
    }

private:
    static juce::uint32 bits (Ints a) noexcept { return (juce::uint32) a; }
    static Ints fromBits (juce::uint32 a) noexcept { return (Ints) a; }

    /** op on each 16-bit half of a and b, kept to 16 bits. */
    template <typename Op>
    static Ints halves (Ints a, Ints b, Op op) noexcept
    {
        // Masking each result before they are joined keeps a carry or a borrow out of the other
        // half: 1 - 2 gives 0xffff in its own half.
        const auto low = (juce::uint32) op ((int) (bits (a) & 0xffffu), (int) (bits (b) & 0xffffu)) & 0xffffu;
        const auto high = (juce::uint32) op ((int) (bits (a) >> 16), (int) (bits (b) >> 16)) & 0xffffu;
        return fromBits (low | (high << 16));
    }
};

constexpr PixelKernels kScalarKernels = LaneKernels::kernels<Scalar>();

bool cpuRunsAvx2() noexcept
{
#if DRAVLIN_X86_LANES
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

// Returns the pointer itself by reference, so that useLanesOf() can assign through it. Its first
// value is set once, but later assignments are not synchronised with readers.
const PixelKernels*& kernelsInUse() noexcept
{
#if DRAVLIN_X86_LANES
    static const PixelKernels* kernels = cpuRunsAvx2() ? &kAvx2PixelKernels : &kSse2PixelKernels;
#else
    static const PixelKernels* kernels = &kScalarKernels;
#endif
    return kernels;
}
} // namespace

const PixelKernels& PixelKernels::chosen() noexcept { return *kernelsInUse(); }

bool PixelKernels::useLanesOf (int lanes) noexcept
{
    if (lanes == 1)
    {
        kernelsInUse() = &kScalarKernels;
        return true;
    }

#if DRAVLIN_X86_LANES
    // Four lanes need no check, as the macro already requires SSE2; AVX2 instructions would stop a
    // CPU that lacks them. A refused count leaves the choice as it was.
    if (lanes == 4 || (lanes == 8 && cpuRunsAvx2()))
    {
        kernelsInUse() = lanes == 4 ? &kSse2PixelKernels : &kAvx2PixelKernels;
        return true;
    }
#endif
    return false;
}
