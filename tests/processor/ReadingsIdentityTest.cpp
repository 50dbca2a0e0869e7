#include "processor/QuorlixDravlinAudioProcessor.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// The processor's readings against the same analysis written the plain way: one sample and one
// channel at a time, straight from the rules, in scalar code. However the processor's per-sample
// path is arranged for speed, every meter value, held peak, spectrum bin and histogram bin must
// come out bit for bit the same.
namespace
{
constexpr int kRunOn = QuorlixDravlinAudioProcessor::kAnalysisRunOnSamples;

/**
    The per-sample analysis, plainly. It feeds a panel of its own: the filters' designs and the
    meters' constants come from that panel's prepare, the results go into its meters' accumulators
    and its views' intakes, and its refresh then works on them as the processor's panel's does.
*/
class PlainAnalysis
{
public:
    Dravlin panel;
    double lastTime = -1000.0;
    bool jumped = true;
    int countdown = 0;

    /** The processor's per-sample work: gate, transport, panel. */
    void sample (float left, float right, bool editorOpen, double time, bool playing, float rate)
    {
        if (editorOpen)
            countdown = kRunOn;
        else if (countdown <= 0)
            return;
        else
            --countdown;

        if (std::abs (time - lastTime) > 1.0)
            jumped = true;

        lastTime = time;

        if (jumped && playing)
        {
            panel.prepare (rate);
            jumped = false;
        }

        analyse (left, right);
    }

private:
    void analyse (float left, float right)
    {
        const float in[2] = { left, right };
        float sub[2], harsh[2];

        for (int c = 0; c < 2; ++c)
        {
            sub[c] = (float) subSection (c, (double) in[c]);
            harsh[c] = harshHighPass (c, in[c]);

            if (panel.sampleRateHz.load() >= 64000)
                harsh[c] = harshLowPass (c, harsh[c]);
        }

        meter (panel.subMeter, sub);
        meter (panel.harshMeter, harsh);
        meter (panel.mainMeter, in);

        const auto mono = (left + right) * 0.5f;
        const auto mode = panel.displayMode.load();

        if (mode <= Dravlin::high)
            panel.spectrumView.pushSample (mono);
        else
            histogram (mono);
    }

    // The Sub path: one low-pass section, in double precision.
    double subSection (int c, double x)
    {
        const auto& f = panel.subLowPass;
        const auto w0 = f.sectionFeedback2[0] * subW2[c] + f.sectionFeedback1[0] * subW1[c] + x;
        const auto y = (subW1[c] * f.tapSign + w0 + subW2[c]) * f.sectionGain[0];
        subW2[c] = subW1[c];
        subW1[c] = w0;
        return y;
    }

    // The Harsh path: a first-order high-pass, the input minus a one-pole low-pass ...
    float harshHighPass (int c, float x)
    {
        const auto& f = panel.harshHighPass;
        const auto y = (highX1[c] + x) * f.firstOrderB + f.firstOrderA * highY[c];
        highX1[c] = x;
        highY[c] = y;
        return x - y;
    }

    // ... and from 64 kHz on a first-order low-pass after it.
    float harshLowPass (int c, float x)
    {
        const auto& f = panel.harshLowPass;
        const auto y = (lowX1[c] + x) * f.firstOrderB + f.firstOrderA * lowY[c];
        lowX1[c] = x;
        lowY[c] = y;
        return y;
    }

    static void meter (VuMeter& m, const float (&x)[2])
    {
        for (size_t c = 0; c < 2; ++c)
        {
            const auto magnitude = std::abs (x[c]);
            m.peakSinceUpdate[c].store (std::max (magnitude, m.peakSinceUpdate[c].load()));
            m.meanSquare[c].store (x[c] * x[c] * m.averagingCoefficient
                                   + m.averagingRetention * m.meanSquare[c].load());
        }
    }

    void histogram (float m)
    {
        if (std::isnan (m))
            return;

        const auto position = std::round (std::pow (std::abs (m), 0.33333334f) * 319.0f);
        const auto root = 0.96000004f / std::max (position, 1.0f);
        auto& bin = panel.amplitudeHistogram.bins[position < 319.0f ? (size_t) position : 319];
        bin.store (std::min (bin.load() + root * root, 1.0f));
    }

    double subW1[2]{}, subW2[2]{};
    float highX1[2]{}, highY[2]{}, lowX1[2]{}, lowY[2]{};
};

/** Every reading of a panel, as raw floats. */
std::vector<float> readings (const Dravlin& panel)
{
    std::vector<float> r;

    for (const auto* m : { &panel.mainMeter, &panel.harshMeter, &panel.subMeter })
    {
        for (size_t c = 0; c < 2; ++c)
            r.insert (r.end(),
                      { m->meanSquare[c].load(),
                        m->peakSinceUpdate[c].load(),
                        m->rmsLevel[c],
                        m->fallingPeak[c],
                        m->heldPeak[c],
                        (float) m->holdCountdown[c] });

        r.push_back (m->heldPeakDb);
    }

    for (size_t i = 0; i < SpectrumView::kNumBins; ++i)
        r.insert (r.end(), { panel.spectrumView.bins[i], panel.spectrumView.peakCells[i].peak });

    for (size_t i = 0; i < AmplitudeHistogram::kNumBins; ++i)
        r.insert (r.end(), { panel.amplitudeHistogram.bins[i].load(), panel.amplitudeHistogram.peakCells[i].peak });

    return r;
}

/** The first reading whose bits differ, or -1. */
int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (int) i;

    return -1;
}

/** A long signal in stretches: music-like, silence, full scale, out of range, tiny, slow. */
class Signal
{
public:
    explicit Signal (float rate)
        : sampleRate (rate)
    {
    }

    void next (float& left, float& right)
    {
        if (--remaining <= 0)
        {
            kind = (kind + 1) % 6;
            remaining = 2000 + random.nextInt (30000);
        }

        const auto phase = (float) (n++) / sampleRate;
        constexpr float kTwoPi = 6.2831853f;

        switch (kind)
        {
            case 0: // a tone with noise
                left = 0.5f * std::sin (kTwoPi * 1000.0f * phase) + 0.1f * (random.nextFloat() - 0.5f);
                right = 0.3f * std::sin (kTwoPi * 3000.0f * phase) + 0.2f * (random.nextFloat() - 0.5f);
                break;
            case 1: // silence
                left = right = 0.0f;
                break;
            case 2: // full scale, and a hair below
                left = (n % 2 == 0) ? 1.0f : -1.0f;
                right = (n % 3 == 0) ? 0.99999994f : -1.0f;
                break;
            case 3: // out of range and not numbers
            {
                static const float kWild[] = { 25.0f,
                                               -40.0f,
                                               1.0e30f,
                                               -21.0f,
                                               std::numeric_limits<float>::quiet_NaN(),
                                               std::numeric_limits<float>::infinity(),
                                               -std::numeric_limits<float>::infinity(),
                                               19.999f,
                                               0.25f };
                left = kWild[random.nextInt (9)];
                right = kWild[random.nextInt (9)];
                break;
            }
            case 4: // tiny and subnormal
                left = 1.0e-38f * (random.nextFloat() - 0.5f);
                right = 1.0e-42f;
                break;
            default: // slow and large, for the Sub path
                left = std::sin (kTwoPi * 0.7f * phase);
                right = -left;
                break;
        }
    }

private:
    float sampleRate;
    juce::Random random{ 11 };
    int kind = 0, remaining = 20000;
    juce::int64 n = 0;
};

class ReadingsIdentity : public ::testing::TestWithParam<double>
{
};

TEST_P (ReadingsIdentity, MatchThePlainAnalysisBitForBit)
{
    const auto rate = GetParam();
    TestHost host (rate, 512);
    auto& processor = host.processor;
    PlainAnalysis plain;
    plain.panel.prepare ((float) rate);

    Signal signal ((float) rate);
    juce::Random random (5);
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    host.playHead.playing = true;
    auto editorOpen = true;
    auto samples = 0;
    auto refreshes = 0;

    // Each mode in turn; within each, blocks of uneven sizes, refreshes between blocks, transport
    // jumps and stops, and the editor closing for less and for more than the run-on.
    for (int mode = 0; mode < Dravlin::kNumModes; ++mode)
    {
        SCOPED_TRACE (processor.meterPanel.modeButtons[(size_t) mode].getButtonText());
        processor.meterPanel.buttonClicked (&processor.meterPanel.modeButtons[(size_t) mode]);
        plain.panel.buttonClicked (&plain.panel.modeButtons[(size_t) mode]);

        for (int block = 0; block < 400; ++block)
        {
            const auto event = random.nextInt (40);

            if (event == 0)
                host.playHead.timeSeconds += 5.0; // a relocation
            else if (event == 1)
                host.playHead.timeSeconds = 0.5; // a loop's wrap
            else if (event == 2)
                host.playHead.playing = ! host.playHead.playing;
            else if (event == 3 && block % 100 < 50)
                editorOpen = ! editorOpen; // within the first half of every hundred blocks

            if (block % 100 == 50)
                editorOpen = true;

            processor.editorOpen.store (editorOpen);

            const auto n = 1 + random.nextInt (block % 7 == 0 ? 4096 : 600);
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                float left, right;
                signal.next (left, right);
                buffer.setSample (0, i, left);
                buffer.setSample (1, i, right);
            }

            {
                // The plain side clamps as the frame does, and runs with denormals flushed as it does.
                const juce::ScopedNoDenormals noDenormals;

                for (int i = 0; i < n; ++i)
                {
                    // The frame's clamp takes a subnormal input as zero of its sign, as its SSE
                    // instructions do with denormals flushed. Done here by the bits: whether plain
                    // comparisons and selects keep a subnormal's bits depends on the compiler's
                    // choice of instructions (clang at -O1 kept them).
                    const auto clamp = [] (float x, float lo)
                    {
                        juce::uint32 bits;
                        std::memcpy (&bits, &x, sizeof (bits));

                        if ((bits & 0x7f800000u) == 0)
                            bits &= 0x80000000u;

                        std::memcpy (&x, &bits, sizeof (bits));
                        return x >= lo ? (x < 20.0f ? x : 20.0f) : lo;
                    };
                    plain.sample (clamp (buffer.getSample (0, i), -30.0f),
                                  clamp (buffer.getSample (1, i), -20.0f),
                                  editorOpen,
                                  host.playHead.timeSeconds,
                                  host.playHead.playing,
                                  (float) rate);
                }
            }

            processor.processBlock (buffer, midi);
            samples += n;

            if (host.playHead.playing)
                host.playHead.timeSeconds += n / rate;

            if (block % 3 == 0)
            {
                processor.meterPanel.refresh();
                plain.panel.refresh();
                ++refreshes;
            }

            const auto expected = readings (plain.panel);
            const auto actual = readings (processor.meterPanel);
            const auto at = firstDifference (expected, actual);
            ASSERT_EQ (at, -1) << "reading " << at << " after " << samples << " samples and " << refreshes
                               << " refreshes: " << (at >= 0 ? expected[(size_t) at] : 0.0f) << " plainly, "
                               << (at >= 0 ? actual[(size_t) at] : 0.0f) << " by the processor";
        }
    }
}

// 96 kHz also takes the Harsh path's low-pass.
INSTANTIATE_TEST_SUITE_P (Rates, ReadingsIdentity, ::testing::Values (48000.0, 96000.0));
} // namespace
