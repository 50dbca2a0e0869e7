#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/**
    A stereo Butterworth filter: up to eight second-order sections (bilinear transform, cutoff
    prewarped by the tangent) followed by an optional first-order stage, low-pass or high-pass.

    The first-order stage is a bilinear one-pole low-pass whose corner is not prewarped; as a
    high-pass it outputs its input minus that low-pass.

    Threads:
    - [any thread, not concurrently with processStereo()] design().
    - [audio thread] processStereo(): no allocation, no lock.

    The running state survives a redesign, so a filter redesigned while audio runs continues
    from where it was with the new coefficients.
*/
template <typename T>
class ButterworthFilter
{
public:
    static constexpr unsigned int kMaxSections = 8;

    ButterworthFilter() = default;
    ~ButterworthFilter() = default;

    /**
        Sets the filter up for a sample rate. The sections' cutoff is limited to 0.498 of the
        rate; the first-order stage uses the cutoff as passed. Clears the state of the sections
        from numSections on, and keeps the rest.
    */
    void design (T sampleRateHz, T cutoff, bool isHighPass, unsigned int numSections, bool useFirstOrder);

    /** [audio thread] Filters one stereo sample in place. */
    void processStereo (T& left, T& right) noexcept;

    // The fields are public so that a design can be inspected, as its coefficients are the
    // product's measuring constants.
    bool highPass = false;
    unsigned int sectionCount = 0;
    bool firstOrderEnabled = false;
    T designScratch = 0; // the sample rate, then each section's denominator
    T cutoffHz = 0;      // the sections' cutoff after limiting
    T warpedK = 0;       // tan (pi * cutoffHz / rate)
    T warpedKSquared = 0;
    T poleSine = 0; // sine of the current section's pole angle
    T tapSign = 2;  // +2 low-pass, -2 high-pass: weight of each section's middle tap

    using SectionArray = std::array<T, kMaxSections>;
    SectionArray sectionGain{};
    SectionArray sectionFeedback1{};
    SectionArray sectionFeedback2{};
    std::array<SectionArray, 2> sectionW0{}; // [channel][section], newest intermediate value
    std::array<SectionArray, 2> sectionW1{}; // one sample back
    std::array<SectionArray, 2> sectionW2{}; // two samples back

    T firstOrderB = 0;               // input weight of the first-order stage
    T firstOrderA = 0;               // feedback weight of the first-order stage
    std::array<T, 2> firstOrderY{};  // last low-pass output, per channel
    std::array<T, 2> firstOrderX1{}; // last input, per channel
};

// In the header so that the per-sample caller can inline it.
template <typename T>
inline void ButterworthFilter<T>::processStereo (T& left, T& right) noexcept
{
    T x[2] = { left, right };

    // Both channels go through each section in the same pass.
    for (unsigned int i = 0; i < sectionCount; ++i)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            const auto w1 = sectionW1[c][i];
            const auto w2 = sectionW2[c][i];
            const auto w0 = sectionFeedback2[i] * w2 + sectionFeedback1[i] * w1 + x[c];
            sectionW0[c][i] = w0;
            x[c] = (w1 * tapSign + w0 + w2) * sectionGain[i];
            sectionW2[c][i] = w1;
            sectionW1[c][i] = w0;
        }
    }

    if (firstOrderEnabled)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            const auto y = (firstOrderX1[c] + x[c]) * firstOrderB + firstOrderA * firstOrderY[c];
            firstOrderX1[c] = x[c];
            firstOrderY[c] = y;
            x[c] = highPass ? x[c] - y : y;
        }
    }

    left = x[0];
    right = x[1];
}

#if defined(__SSE2__)
// Both channels in one register: lane 0 left, lane 1 right. Each lane does the same operations in
// the same order as the scalar form above, so the results are the same to the bit.
template <>
inline void ButterworthFilter<double>::processStereo (double& left, double& right) noexcept
{
    auto x = _mm_set_pd (right, left);
    const auto tap = _mm_set1_pd (tapSign);

    for (unsigned int i = 0; i < sectionCount; ++i)
    {
        const auto w1 = _mm_set_pd (sectionW1[1][i], sectionW1[0][i]);
        const auto w2 = _mm_set_pd (sectionW2[1][i], sectionW2[0][i]);
        const auto w0 = _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (sectionFeedback2[i]), w2),
                                                _mm_mul_pd (_mm_set1_pd (sectionFeedback1[i]), w1)),
                                    x);
        x = _mm_mul_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w1, tap), w0), w2), _mm_set1_pd (sectionGain[i]));
        _mm_storel_pd (&sectionW0[0][i], w0);
        _mm_storeh_pd (&sectionW0[1][i], w0);
        _mm_storel_pd (&sectionW2[0][i], w1);
        _mm_storeh_pd (&sectionW2[1][i], w1);
        _mm_storel_pd (&sectionW1[0][i], w0);
        _mm_storeh_pd (&sectionW1[1][i], w0);
    }

    if (firstOrderEnabled)
    {
        const auto x1 = _mm_loadu_pd (firstOrderX1.data());
        const auto y = _mm_add_pd (_mm_mul_pd (_mm_add_pd (x1, x), _mm_set1_pd (firstOrderB)),
                                   _mm_mul_pd (_mm_set1_pd (firstOrderA), _mm_loadu_pd (firstOrderY.data())));
        _mm_storeu_pd (firstOrderX1.data(), x);
        _mm_storeu_pd (firstOrderY.data(), y);
        x = highPass ? _mm_sub_pd (x, y) : y;
    }

    left = _mm_cvtsd_f64 (x);
    right = _mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
}

template <>
inline void ButterworthFilter<float>::processStereo (float& left, float& right) noexcept
{
    // The sections, which the panel's single-precision filters do not use, stay scalar.
    if (sectionCount > 0)
    {
        for (unsigned int i = 0; i < sectionCount; ++i)
        {
            for (std::size_t c = 0; c < 2; ++c)
            {
                auto& x = c == 0 ? left : right;
                const auto w1 = sectionW1[c][i];
                const auto w2 = sectionW2[c][i];
                const auto w0 = sectionFeedback2[i] * w2 + sectionFeedback1[i] * w1 + x;
                sectionW0[c][i] = w0;
                x = (w1 * tapSign + w0 + w2) * sectionGain[i];
                sectionW2[c][i] = w1;
                sectionW1[c][i] = w0;
            }
        }
    }

    if (! firstOrderEnabled)
        return;

    // Two floats at a time through the low half of a register.
    const auto loadPair = [] (const std::array<float, 2>& a)
    {
        double both;
        std::memcpy (&both, a.data(), sizeof (both));
        return _mm_castpd_ps (_mm_set_sd (both));
    };
    const auto storePair = [] (std::array<float, 2>& a, __m128 v)
    {
        const auto both = _mm_cvtsd_f64 (_mm_castps_pd (v));
        std::memcpy (a.data(), &both, sizeof (both));
    };

    const auto x = _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));
    const auto y = _mm_add_ps (_mm_mul_ps (_mm_add_ps (loadPair (firstOrderX1), x), _mm_set1_ps (firstOrderB)),
                               _mm_mul_ps (_mm_set1_ps (firstOrderA), loadPair (firstOrderY)));
    storePair (firstOrderX1, x);
    storePair (firstOrderY, y);
    const auto out = highPass ? _mm_sub_ps (x, y) : y;
    left = _mm_cvtss_f32 (out);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
}
#endif

extern template class ButterworthFilter<float>;
extern template class ButterworthFilter<double>;
