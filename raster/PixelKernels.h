#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// Whether the CPUs this build runs on are x86 ones, with SSE2 at least: the build then has kernels
// of four lanes (SSE2) and of eight (AVX2, for CPUs that have it) beside those of one.
#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define DRAVLIN_X86_LANES 1
#else
#define DRAVLIN_X86_LANES 0
#endif

/**
    The loops that write many pixels at once. Each is written once (LaneKernels.h), against a
    small lane type, and compiled for one lane, for four with SSE2 and for eight with AVX2; all
    three do the same arithmetic in every lane, so they write the same pixels. The widest the CPU
    runs is chosen once, at the first use.

    Threads: [message thread] as painting is.
*/
struct PixelKernels
{
    /** One pixel column of an area's edge: the rows [bandRow, solidRow) its piece crosses, the
        piece (its highest end, how far down its lowest end lies, 1 / (2 * that)), and for a piece
        cut into JUCE's steps, the shares of those rows. */
    struct EdgeColumn
    {
        int bandRow, solidRow;
        float top, drop, halfReciprocal;
        /** From the row bandRow on, with seven rows of 0 before it and of 256 after solidRow;
            nullptr for an exact piece. */
        const int* stepShares;
    };

    /** Rows [from, to) of one pixel column, which lie on an edge: each row's box colour under the
        held area blended by its share, the current area's colour over that by its share. */
    struct EdgeRun
    {
        const EdgeColumn& held;
        const EdgeColumn& current;
        const juce::uint32* rowBox;  // the box's colour in each row, and seven rows past to
        const juce::uint32* rowHeld; // the held area's
        juce::uint32 currentPixel;
        juce::uint8* firstPixel; // of row from
        size_t stride;
        int from, to;
    };

    /** Columns [from, to) of a row where the areas' edges may lie: each pixel the box's, the held
        area's or the current area's colour by where the areas cover it completely. An edge
        pixel's colour here is written over afterwards. */
    struct MixedRun
    {
        const int* heldSolid;    // from this row down, the held area covers a column completely;
        const int* currentSolid; // both read in whole lanes, past to
        juce::uint32* line;
        int from, to, row;
        juce::uint32 box, held, current; // the row's colours
    };

    void (*writeEdge) (const EdgeRun&) noexcept;
    void (*writeMixed) (const MixedRun&) noexcept;
    /** width pixels of one value. */
    void (*fillLine) (juce::uint32* line, int width, juce::uint32 value) noexcept;
    /** width premultiplied pixels blended over as many others, as JUCE blends an image. */
    void (*blendLine) (const juce::uint8* from, juce::uint8* to, int width) noexcept;
    int lanes;

    /** The kernels in use: the widest this CPU runs, unless a test chose others. */
    static const PixelKernels& chosen() noexcept;

    /** [for tests] Uses the kernels of 1, 4 or 8 lanes from now on, where the CPU runs them;
        returns whether it does. */
    static bool useLanesOf (int lanes) noexcept;
};
