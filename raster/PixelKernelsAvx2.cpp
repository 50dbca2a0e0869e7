#include "raster/PixelKernels.h"

#if DRAVLIN_X86_LANES
#include <immintrin.h>

// What follows is compiled for AVX2 alone: it runs only where PixelKernels::chosen() found AVX2
// on the CPU. Everything this unit includes comes before, compiled for the baseline.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "raster/LaneKernels.h"

namespace
{
/** Eight lanes with AVX2. */
struct Avx2
{
    using Ints = __m256i;
    using Floats = __m256;
    static constexpr int width = 8;

    static Ints set (int v) noexcept { return _mm256_set1_epi32 (v); }
    // The setr form lists the lowest lane first, so lane i holds i, in the order load and store
    // use for memory.
    static Ints counting() noexcept { return _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7); }
    // Takes any alignment but reads 32 bytes: a load that starts at the last wanted int reads
    // seven more, hence the seven extra rows the arrays in PixelKernels.h carry.
    static Ints load (const void* p) noexcept { return _mm256_loadu_si256 (static_cast<const __m256i*> (p)); }
    static void store (void* p, Ints v) noexcept { _mm256_storeu_si256 (static_cast<__m256i*> (p), v); }

    static Ints add (Ints a, Ints b) noexcept { return _mm256_add_epi32 (a, b); }
    static Ints sub (Ints a, Ints b) noexcept { return _mm256_sub_epi32 (a, b); }
    static Ints greater (Ints a, Ints b) noexcept { return _mm256_cmpgt_epi32 (a, b); }
    static Ints bitAnd (Ints a, Ints b) noexcept { return _mm256_and_si256 (a, b); }
    static Ints bitOr (Ints a, Ints b) noexcept { return _mm256_or_si256 (a, b); }
    static Ints andNot (Ints mask, Ints b) noexcept { return _mm256_andnot_si256 (mask, b); }
    // Looks at the top bit of each byte, so it suits comparison masks of 0 or -1; a lane holding 1
    // would pass as not set.
    static bool noneSet (Ints mask) noexcept { return _mm256_movemask_epi8 (mask) == 0; }
    static Ints select (Ints mask, Ints ifSet, Ints ifClear) noexcept
    {
        // The intrinsic takes its second operand where the mask is set, hence ifClear first.
        return _mm256_blendv_epi8 (ifClear, ifSet, mask);
    }

    static Ints spreadLowHalf (Ints a) noexcept { return _mm256_or_si256 (a, _mm256_slli_epi32 (a, 16)); }
    static Ints highBytesDown (Ints a) noexcept { return _mm256_srli_epi16 (a, 8); }
    static Ints lowBytesUp (Ints a) noexcept { return _mm256_slli_epi16 (a, 8); }
    static Ints alphaDown (Ints a) noexcept { return _mm256_srli_epi32 (a, 24); }
    static Ints add16 (Ints a, Ints b) noexcept { return _mm256_add_epi16 (a, b); }
    static Ints sub16 (Ints a, Ints b) noexcept { return _mm256_sub_epi16 (a, b); }
    // Keeps the low 16 bits: 256 * 255 = 65280 fits as an unsigned half, but min16 would read it
    // as -256.
    static Ints mul16 (Ints a, Ints b) noexcept { return _mm256_mullo_epi16 (a, b); }
    static Ints min16 (Ints a, Ints b) noexcept { return _mm256_min_epi16 (a, b); }

    static Floats setF (float v) noexcept { return _mm256_set1_ps (v); }
    static Floats toFloats (Ints a) noexcept { return _mm256_cvtepi32_ps (a); }
    // Follows the CPU's rounding mode, by default to nearest with halves to even: 2.5 gives 2 and
    // 3.5 gives 4.
    static Ints roundToInts (Floats a) noexcept { return _mm256_cvtps_epi32 (a); }
    static Floats addF (Floats a, Floats b) noexcept { return _mm256_add_ps (a, b); }
    static Floats subF (Floats a, Floats b) noexcept { return _mm256_sub_ps (a, b); }
    static Floats mulF (Floats a, Floats b) noexcept { return _mm256_mul_ps (a, b); }
    static Floats minF (Floats a, Floats b) noexcept { return _mm256_min_ps (a, b); }
    static Floats maxF (Floats a, Floats b) noexcept { return _mm256_max_ps (a, b); }

    /** The first rows lanes, one to a row, stride bytes apart. */
    static void storeDown (Ints v, juce::uint8* pixel, size_t stride, int rows) noexcept
    {
        auto four = _mm256_castsi256_si128 (v);

        for (int j = 0; j < rows; ++j, pixel += stride)
        {
            // After four shifts the lower lanes are used up, so row 4 goes on with lanes 4 to 7.
            // rows must not exceed 8.
            if (j == 4)
                four = _mm256_extracti128_si256 (v, 1);

            *reinterpret_cast<juce::uint32*> (pixel) = (juce::uint32) _mm_cvtsi128_si32 (four);
            four = _mm_srli_si128 (four, 4);
        }
    }
};
} // namespace

// A const at namespace scope is private to its unit unless declared extern first; without this
// line PixelKernels.cpp could not link to the table.
extern const PixelKernels kAvx2PixelKernels;
const PixelKernels kAvx2PixelKernels = LaneKernels::kernels<Avx2>();

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
