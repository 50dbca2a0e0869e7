#pragma once

#include <array>

class Dravlin;
class VuMeter;

/**
    What the meter panel shows at one moment, in numbers: for each meter and each of its two bars
    the held peak and the RMS in dB, and for a spectrum view the display bin that stands highest.

    Values are read from what the panel displays, so they are what the editor shows after its last
    refresh: the meters' display values turned back into dB through each meter's own exponent.
    Silence is minus infinity.

    Threads: [message thread] take(), with no refresh or painting running.
*/
class PanelReading
{
public:
    /** One meter's readings; index 0 is the left bar, 1 the right (a mono input shows on both). */
    struct Meter
    {
        std::array<double, 2> heldPeakDb{};
        std::array<double, 2> rmsDb{};
    };

    enum MeterIndex
    {
        mainMeter = 0,
        harshMeter = 1,
        subMeter = 2
    };

    static constexpr int kNumMeters = 3;

    /** Reads the panel. */
    static PanelReading take (const Dravlin& panel);

    std::array<Meter, kNumMeters> meters{};

    /**
        The highest display bin of the spectrum's current curve (the lowest one on a tie), leaving
        out bin 0, which gathers everything below the range and is not drawn. Its level is in dB
        of the view's scale, 0 at the top. A curve flat at the bottom has no highest bin.
    */
    bool hasTopBin = false;
    double topFrequencyHz = 0.0;
    double topLevelDb = 0.0;

private:
    static Meter readMeter (const VuMeter& meter);
};
