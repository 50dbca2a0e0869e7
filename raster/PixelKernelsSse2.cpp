#include "raster/PixelKernels.h"

#if DRAVLIN_X86_LANES
#include "raster/LaneKernels.h"

#include <emmintrin.h>

namespace
{
/** Four lanes with SSE2, which every x86 CPU the plug-in runs on has. */
struct Sse2
{
    using Ints = __m128i;
    using Floats = __m128;
    static constexpr int width = 4;

    static Ints set (int v) noexcept { return _mm_set1_epi32 (v); }
    static Ints counting() noexcept { return _mm_setr_epi32 (0, 1, 2, 3); }
    // Takes any alignment but reads 16 bytes, up to three ints past the last one wanted.
    static Ints load (const void* p) noexcept { return _mm_loadu_si128 (static_cast<const __m128i*> (p)); }
    static void store (void* p, Ints v) noexcept { _mm_storeu_si128 (static_cast<__m128i*> (p), v); }

    static Ints add (Ints a, Ints b) noexcept { return _mm_add_epi32 (a, b); }
    static Ints sub (Ints a, Ints b) noexcept { return _mm_sub_epi32 (a, b); }
    static Ints greater (Ints a, Ints b) noexcept { return _mm_cmpgt_epi32 (a, b); }
    static Ints bitAnd (Ints a, Ints b) noexcept { return _mm_and_si128 (a, b); }
    static Ints bitOr (Ints a, Ints b) noexcept { return _mm_or_si128 (a, b); }
    static Ints andNot (Ints mask, Ints b) noexcept { return _mm_andnot_si128 (mask, b); }
    // Tests the top bit of each byte, so the mask must come from a comparison, with whole lanes of
    // 0 or -1.
    static bool noneSet (Ints mask) noexcept { return _mm_movemask_epi8 (mask) == 0; }
    static Ints select (Ints mask, Ints ifSet, Ints ifClear) noexcept
    {
        // SSE2 has no blend instruction, so the two sides are masked and merged; each result bit
        // follows its own mask bit.
        return bitOr (bitAnd (mask, ifSet), andNot (mask, ifClear));
    }

    static Ints spreadLowHalf (Ints a) noexcept { return _mm_or_si128 (a, _mm_slli_epi32 (a, 16)); }
    // Shifts within each 16-bit half, so zeros come in at the top and no mask is needed as in the
    // one-lane version.
    static Ints highBytesDown (Ints a) noexcept { return _mm_srli_epi16 (a, 8); }
    static Ints lowBytesUp (Ints a) noexcept { return _mm_slli_epi16 (a, 8); }
    static Ints alphaDown (Ints a) noexcept { return _mm_srli_epi32 (a, 24); }
    static Ints add16 (Ints a, Ints b) noexcept { return _mm_add_epi16 (a, b); }
    static Ints sub16 (Ints a, Ints b) noexcept { return _mm_sub_epi16 (a, b); }
    static Ints mul16 (Ints a, Ints b) noexcept { return _mm_mullo_epi16 (a, b); }
    // A signed comparison, the one SSE2 offers for 16-bit lanes: halves of 0x8000 and above count
    // as negative.
    static Ints min16 (Ints a, Ints b) noexcept { return _mm_min_epi16 (a, b); }

    static Floats setF (float v) noexcept { return _mm_set1_ps (v); }
    static Floats toFloats (Ints a) noexcept { return _mm_cvtepi32_ps (a); }
    static Ints roundToInts (Floats a) noexcept { return _mm_cvtps_epi32 (a); }
    static Floats addF (Floats a, Floats b) noexcept { return _mm_add_ps (a, b); }
    static Floats subF (Floats a, Floats b) noexcept { return _mm_sub_ps (a, b); }
    static Floats mulF (Floats a, Floats b) noexcept { return _mm_mul_ps (a, b); }
    static Floats minF (Floats a, Floats b) noexcept { return _mm_min_ps (a, b); }
    static Floats maxF (Floats a, Floats b) noexcept { return _mm_max_ps (a, b); }

    /** The first rows lanes, one to a row, stride bytes apart. */
    static void storeDown (Ints v, juce::uint8* pixel, size_t stride, int rows) noexcept
    {
        for (int j = 0; j < rows; ++j, pixel += stride)
        {
            *reinterpret_cast<juce::uint32*> (pixel) = (juce::uint32) _mm_cvtsi128_si32 (v);
            // Brings the next lane down to the lowest place, where the store reads it. v is a
            // copy, so the caller's value stays whole; after four rows it holds zeros, so rows
            // must not exceed 4.
            v = _mm_srli_si128 (v, 4);
        }
    }
};
} // namespace

// Gives the const table external linkage, which PixelKernels.cpp needs to refer to it.
extern const PixelKernels kSse2PixelKernels;
const PixelKernels kSse2PixelKernels = LaneKernels::kernels<Sse2>();
#endif
