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
    - [audio thread] processStereo(), and Lanes: no allocation, no lock.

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

    /** [audio thread] Filters one stereo sample in place, one channel's value after the other. */
    void processStereo (T& left, T& right) noexcept;

    /** One sample through one second-order section, on one value or on lanes of values: the
        filter's arithmetic, written once for processStereo() and Lanes. */
    template <typename V>
    static V sectionStep (V x, V& w1, V& w2, V feedback1, V feedback2, V tap, V gain) noexcept
    {
        const auto w0 = feedback2 * w2 + feedback1 * w1 + x;
        const auto y = (w1 * tap + w0 + w2) * gain;
        w2 = w1;
        w1 = w0;
        return y;
    }

    /** One sample through the first-order stage's low-pass, on one value or on lanes. */
    template <typename V>
    static V firstOrderStep (V x, V& x1, V& y, V b, V a) noexcept
    {
        y = (x1 + x) * b + a * y;
        x1 = x;
        return y;
    }

    /**
        [audio thread] The filter run on both channels at once, channel c in lane c of V (a
        juce::dsp::SIMDRegister of T; its other lanes carry nothing), its state held in V over a
        run of samples and stored back when the run ends. For a design of numSections sections,
        with or without the first-order stage: each sample takes the steps processStereo() takes
        on each channel, so the results are the same to the bit.
    */
    template <typename V, unsigned int numSections, bool withFirstOrder>
    class Lanes
    {
    public:
        explicit Lanes (ButterworthFilter& designed) noexcept
            : filter (designed)
            , tap (V::expand (designed.tapSign))
            , b (V::expand (designed.firstOrderB))
            , a (V::expand (designed.firstOrderA))
            , x1 (channels (designed.firstOrderX1))
            , y (channels (designed.firstOrderY))
            , highPass (designed.highPass)
        {
            for (unsigned int i = 0; i < numSections; ++i)
            {
                gain[i] = V::expand (designed.sectionGain[i]);
                feedback1[i] = V::expand (designed.sectionFeedback1[i]);
                feedback2[i] = V::expand (designed.sectionFeedback2[i]);
                w1[i] = channels ({ designed.sectionW1[0][i], designed.sectionW1[1][i] });
                w2[i] = channels ({ designed.sectionW2[0][i], designed.sectionW2[1][i] });
            }
        }

        ~Lanes()
        {
            for (std::size_t c = 0; c < 2; ++c)
            {
                for (unsigned int i = 0; i < numSections; ++i)
                {
                    // The newest intermediate value is also the one a sample back.
                    filter.sectionW0[c][i] = filter.sectionW1[c][i] = w1[i].get (c);
                    filter.sectionW2[c][i] = w2[i].get (c);
                }

                filter.firstOrderX1[c] = x1.get (c);
                filter.firstOrderY[c] = y.get (c);
            }
        }

        V process (V x) noexcept
        {
            for (unsigned int i = 0; i < numSections; ++i)
                x = sectionStep (x, w1[i], w2[i], feedback1[i], feedback2[i], tap, gain[i]);

            if constexpr (withFirstOrder)
            {
                const auto low = firstOrderStep (x, x1, y, b, a);
                x = highPass ? x - low : low;
            }

            return x;
        }

    private:
        static V channels (const std::array<T, 2>& values) noexcept
        {
            auto v = V::expand ((T) 0);
            v.set (0, values[0]);
            v.set (1, values[1]);
            return v;
        }

        ButterworthFilter& filter;
        const V tap, b, a;
        std::array<V, numSections> gain, feedback1, feedback2, w1, w2;
        V x1, y;
        const bool highPass;
    };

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
            x[c] = sectionStep (x[c],
                                sectionW1[c][i],
                                sectionW2[c][i],
                                sectionFeedback1[i],
                                sectionFeedback2[i],
                                tapSign,
                                sectionGain[i]);
            sectionW0[c][i] = sectionW1[c][i];
        }
    }

    if (firstOrderEnabled)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            const auto low = firstOrderStep (x[c], firstOrderX1[c], firstOrderY[c], firstOrderB, firstOrderA);
            x[c] = highPass ? x[c] - low : low;
        }
    }

    left = x[0];
    right = x[1];
}

extern template class ButterworthFilter<float>;
extern template class ButterworthFilter<double>;
