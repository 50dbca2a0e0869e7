#pragma once

#include <array>
#include <cstddef>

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

extern template class ButterworthFilter<float>;
extern template class ButterworthFilter<double>;
