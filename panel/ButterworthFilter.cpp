/*
 * Turns a sample rate and cutoff into the coefficients that processStereo() applies to each
 * sample. The second-order sections share one warped cutoff and differ only in pole angle; the
 * optional first-order stage is computed separately from the unlimited cutoff. With zero sections,
 * only that stage filters.
 */
#include "panel/ButterworthFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

template <typename T>
void ButterworthFilter<T>::design (T sampleRateHz,
                                   T cutoff,
                                   bool isHighPass,
                                   unsigned int numSections,
                                   bool useFirstOrder)
{
    const auto n = std::min (numSections, kMaxSections);

    highPass = isHighPass;
    sectionCount = n;
    firstOrderEnabled = useFirstOrder;
    designScratch = sampleRateHz;

    // The limit is a single-precision constant, widened for the double form.
    cutoffHz = std::min ((T) 0.498f * sampleRateHz, cutoff);

    // The 0.498 limit keeps the angle below pi/2, where the tangent would blow up; at the limit it
    // is about 159.
    warpedK = (T) std::tan (kPi * (double) cutoffHz / (double) sampleRateHz);
    warpedKSquared = warpedK * warpedK;
    tapSign = isHighPass ? (T) -2 : (T) 2;

    // Unused sections are cleared so that a later design using them starts from silence.
    for (auto i = n; i < kMaxSections; ++i)
    {
        sectionGain[i] = sectionFeedback1[i] = sectionFeedback2[i] = 0;

        for (std::size_t c = 0; c < 2; ++c)
            sectionW0[c][i] = sectionW1[c][i] = sectionW2[c][i] = 0;
    }

    const auto k = warpedK;
    const auto kSquared = warpedKSquared;

    for (unsigned int i = 0; i < n; ++i)
    {
        // Pole angles spread evenly over a quarter circle.
        const auto theta = (kPi * 0.5) / (double) n * (double) i + (kPi * 0.25) / (double) n;
        poleSine = (T) std::sin (theta);

        designScratch = (T) 2 * k * poleSine + kSquared + (T) 1;
        const auto d = designScratch;

        sectionGain[i] = isHighPass ? (T) 1 / d : kSquared / d;
        // Feedback weights carry the sign for adding. One low-pass section at a quarter of the
        // rate has k = 1, d = 3.414, gain 0.293 and feedbacks 0 and -0.172.
        sectionFeedback1[i] = (T) 2 * ((T) 1 - kSquared) / d;
        sectionFeedback2[i] = ((T) 2 * k * poleSine - kSquared - (T) 1) / d;
    }

    if (useFirstOrder)
    {
        // The corner is deliberately not prewarped.
        const auto fs = (double) sampleRateHz;
        const auto omega = 2.0 * kPi * (double) cutoff;
        const auto g = 1.0 / (2.0 * fs + omega);
        // 2 * firstOrderB + firstOrderA is 1, so a constant input passes the low-pass unchanged.
        firstOrderB = (T) (g * omega);
        firstOrderA = (T) ((2.0 * fs - omega) * g);
    }
}

// design() is defined only here, so other sample types would not link.
template class ButterworthFilter<float>;
template class ButterworthFilter<double>;
