#include "EditorCheck.h"

#include "AsciiText.h"
#include "EditorLayout.h"
#include "EditorPictureCheck.h"
#include "FixedTestSignal.h"
#include "HostWindow.h"
#include "Picture.h"
#include "TypefaceReport.h"
#include "VBlankProbe.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <windows.h>

namespace
{
constexpr float kSinePeak = 0.5f;
constexpr double kSineHz = 1000.0;
// A whole number of samples per period: the sine repeats exactly, its crest on a sample.
constexpr int kSamplesPerPeriod = 48;

constexpr int kAmplitudeMode = 3;

// A live editor refreshes with the display, some 60 times a second. This many a second is far
// below that but far above none, and leaves room for the slower drawing of an emulated machine,
// where the 32-bit checks may run.
constexpr double kLeastRefreshesPerSecond = 2.0;

/** The Harsh meter's gain at a frequency: its first-order high-pass, corner not prewarped. */
double harshGainAt (double frequencyHz, double sampleRateHz)
{
    constexpr double kPi = 3.141592653589793;
    const auto warped = 2.0 * sampleRateHz * std::tan (kPi * frequencyHz / sampleRateHz);
    const auto corner = 2.0 * kPi * kHarshCutoffHz;
    return warped / std::sqrt (warped * warped + corner * corner);
}

long long nowTicks()
{
    return std::chrono::duration_cast<std::chrono::microseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/** Under Wine, the file's Unix path, for a reader on the machine that runs it; else empty. */
std::string unixPathOf (const std::wstring& path)
{
    using UnixName = char*(CDECL*) (const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName> (
        reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"kernel32"), "wine_get_unix_file_name")));

    if (unixName == nullptr)
        return {};

    std::string result;

    if (auto* name = unixName (path.c_str()))
    {
        result = name;
        HeapFree (GetProcessHeap(), 0, name);
    }

    return result;
}
} // namespace

EditorCheck::EditorCheck (CheckList& checksToUse, const std::wstring& folder, const std::string& name)
    : checks (checksToUse)
    , pictureFolder (folder)
    , pictureName (name)
    , sine ((size_t) kBlockSize)
{
    static_assert (kSampleRateHz / kSineHz == kSamplesPerPeriod);
}

EditorCheck::~EditorCheck() = default;

void EditorCheck::checkEditor()
{
    if (openEditor())
    {
        // Let the editor draw itself once before anything else happens.
        playFor (0.3);
        checkOpenEditor();
        checkPictures();
    }

    closeEditor();
}

void EditorCheck::playFixedInput (int top)
{
    windowTop = top;

    // The last stretch is long enough to fill the spectrum's next frame.
    static_assert (FixedTestSignal::kBlockSize == kBlockSize);
    constexpr int kBlocks = FixedTestSignal::kNumBlocks, kLastStretchBlocks = 47;
    const FixedTestSignal signal;
    std::vector<float> played;
    played.reserve ((size_t) signal.getNumSamples() * 2);

    const auto playBlocks = [&] (int first, int count)
    {
        for (int block = first; block < first + count; ++block)
        {
            const auto start = block * kBlockSize;
            process (signal.getInput (0, start), signal.getInput (1, start), kBlockSize);

            for (int i = 0; i < kBlockSize; ++i)
            {
                played.push_back (getOutput (0)[i]);
                played.push_back (getOutput (1)[i]);
            }
        }
    };

    if (openEditor())
    {
        const auto idleCall = [this] { idle(); };
        HostWindow::pumpMessages (0.3, idleCall);

        // No message is dispatched while a stretch plays, so the editor refreshes only between the
        // two stretches and after them: the audio its frames hold and the picture it comes to rest
        // at are then the same however many refreshes a machine manages in between.
        playBlocks (0, kBlocks - kLastStretchBlocks);
        const auto paints = HostWindow::getChildPaints();

        for (int i = 0; i < 120 && HostWindow::getChildPaints() == paints; ++i)
            HostWindow::pumpMessages (0.25, idleCall);

        checks.expect (HostWindow::getChildPaints() > paints,
                       "fixed input: the editor shows the first stretch of it");
        playBlocks (kBlocks - kLastStretchBlocks, kLastStretchBlocks);

        Picture picture;

        if (checks.expect (waitForRest (240.0, picture), "fixed input: the editor's picture comes to rest"))
            saveFile (picture.encodeBmp(), "picture.bmp");

        std::vector<unsigned char> bytes (played.size() * sizeof (float));
        std::memcpy (bytes.data(), played.data(), bytes.size());
        saveFile (bytes, "output.raw");
    }

    closeEditor();
}

bool EditorCheck::waitForRest (double seconds, Picture& picture)
{
    // A held peak stands still for its hold, then drops, each meter's and view's at its own time:
    // the last but one to drop, the Harsh meter's at 300 refreshes, comes 100 refreshes after the
    // spectrum's. At 60 refreshes a second (some 30 in the emulated machine, where a refresh
    // paints nothing), that is well within the twice four seconds of quiet asked for here. The
    // main meter's hold, 5000 refreshes, stands past that: the rest found is the same in every run.
    constexpr double kQuietSeconds = 4.0, kStep = 0.25;
    const auto idleCall = [this] { idle(); };
    Picture first;
    auto lastPaints = HostWindow::getChildPaints();
    double quiet = 0.0;
    // The quiet stretches that a paint ended (a hold running out), for whoever wonders how long
    // this took: they show the refresh rate of a picture that paints nothing.
    std::string stretches;

    for (double waited = 0.0; waited < seconds; waited += kStep)
    {
        HostWindow::pumpMessages (kStep, idleCall);
        const auto paints = HostWindow::getChildPaints();

        if (paints != lastPaints && quiet >= 1.0)
        {
            char text[32];
            std::snprintf (text, sizeof (text), " %.2f s at %.2f s;", quiet, waited);
            stretches += text;
        }

        quiet = paints == lastPaints ? quiet + kStep : 0.0;
        lastPaints = paints;

        if (quiet == 0.0)
            first = Picture();
        else if (quiet >= kQuietSeconds && first.getWidth() == 0)
            first = window->capture();
        else if (quiet >= 2.0 * kQuietSeconds)
        {
            picture = window->capture();

            if (picture == first)
            {
                std::printf ("fixed input: at rest after %.2f s; quiet stretches a paint ended:%s\n",
                             waited + kStep,
                             stretches.empty() ? " none" : stretches.c_str());
                return true;
            }

            first = Picture();
            quiet = 0.0;
        }
    }

    return false;
}

void EditorCheck::timeRefreshAndPaint()
{
    static const char* const modes[] = { "Spectrum", "Low", "High", "Amplitude" };
    const struct
    {
        int width, height;
    } sizes[] = { { kEditorWidth, kEditorHeight }, { 1920, 1080 }, { 3840, 2160 } };

    withNoise = true;

    if (openEditor())
    {
        playFor (0.3);
        checkRenderingEngine();

        for (const auto& size : sizes)
        {
            if (! checks.expect (resizeEditor (size.width, size.height),
                                 "the editor takes " + sizeText (size.width, size.height)))
                continue;

            for (int mode = 0; mode < EditorLayout::kNumButtons; ++mode)
            {
                const auto& button = EditorLayout (size.width, size.height).buttons[mode];
                window->click (button.x + button.width / 2,
                               button.y + button.height / 2,
                               [this] { playDueBlocks(); });
                playFor (0.5);

                constexpr double kSeconds = 3.0;
                const auto paintsBefore = HostWindow::getChildPaints();
                const auto secondsBefore = HostWindow::getPluginDispatchSeconds();
                playFor (kSeconds);
                const auto paints = HostWindow::getChildPaints() - paintsBefore;
                const auto seconds = HostWindow::getPluginDispatchSeconds() - secondsBefore;

                std::printf (
                    "paint: %d x %d, \"%s\": %.2f ms per refresh and paint (%lld refreshes in %.1f s, "
                    "%.0f %% of the message thread)\n",
                    size.width,
                    size.height,
                    modes[mode],
                    paints > 0 ? seconds * 1000.0 / (double) paints : 0.0,
                    paints,
                    kSeconds,
                    seconds * 100.0 / kSeconds);
                std::fflush (stdout);
            }
        }
    }

    closeEditor();
}

bool EditorCheck::openWindow (int width, int height)
{
    window = std::make_unique<HostWindow> (width, height, windowTop);
    return checks.expect (window->isOpen(), "the host's window opens");
}

void EditorCheck::expectOpeningSize (int readWidth, int readHeight)
{
    const auto child = window->getChildSize();
    checks.expect (readWidth == kEditorWidth && readHeight == kEditorHeight && child.cx == kEditorWidth
                       && child.cy == kEditorHeight,
                   "the editor opens at " + sizeText (kEditorWidth, kEditorHeight)
                       + ", in a window of that size (read " + sizeText (readWidth, readHeight) + ", window "
                       + sizeText ((int) child.cx, (int) child.cy) + ")");
}

std::string EditorCheck::sizeText (int width, int height)
{
    return std::to_string (width) + " x " + std::to_string (height);
}

void EditorCheck::checkPictures()
{
    // Where the display gives no vertical blank (Wine), the editor refreshes by the clock instead.
    const VBlankProbe probe (window->getHandle());
    std::printf ("display refresh: %s\n",
                 probe.displayHasVBlank() ? "the display reports its vertical blank"
                                          : ("no vertical blank: " + probe.getReason()).c_str());

    for (const auto* face : { L"Microsoft Sans Serif", L"Arial" })
        std::printf ("typeface %s\n", TypefaceReport::describe (face).c_str());

    checkRenderingEngine();
    playWhileRefreshing (1.5, "spectrum");
    checkPicture (window->capture(), "spectrum", 0);

    const auto& amplitudeButton = EditorLayout (kEditorWidth, kEditorHeight).buttons[kAmplitudeMode];
    window->click (amplitudeButton.x + amplitudeButton.width / 2,
                   amplitudeButton.y + amplitudeButton.height / 2,
                   [this] { playDueBlocks(); });
    playWhileRefreshing (1.0, "amplitude");
    checkPicture (window->capture(), "amplitude", kAmplitudeMode);

    closeEditor();
    playFor (0.2);

    if (openEditor())
    {
        playWhileRefreshing (1.0, "reopened");
        checkPicture (window->capture(), "reopened", kAmplitudeMode);
    }

    std::printf ("refresh: %lld refreshes in %.1f s\n", refreshesCounted, secondsCounted);
}

void EditorCheck::playWhileRefreshing (double seconds, const std::string& what)
{
    const auto before = HostWindow::getChildPaints();
    const auto started = nowTicks();
    playFor (seconds);
    const auto refreshes = HostWindow::getChildPaints() - before;
    // The time it took, which the last message handled may stretch a little past the time asked.
    const auto took = (double) (nowTicks() - started) / 1.0e6;
    refreshesCounted += refreshes;
    secondsCounted += took;

    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", took);
    checks.expect ((double) refreshes >= kLeastRefreshesPerSecond * took,
                   what + ": the editor refreshes while the sine plays (" + std::to_string (refreshes)
                       + " refreshes in " + text + " s)");
}

void EditorCheck::checkRenderingEngine()
{
    static const std::wstring prefix = L"Quorlix Dravlin rendering engine: ";
    const auto engine = asciiText (window->findChildPropertyNamed (prefix).c_str());
    std::printf ("rendering engine: %s\n", engine.empty() ? "(not named)" : engine.c_str());
    checks.expectText (engine, "Software Renderer", "the editor draws with JUCE's software renderer");
}

void EditorCheck::playFor (double seconds)
{
    // The audio goes on while no editor is open, as in a host.
    HostWindow::pumpMessages (seconds, [this] { playDueBlocks(); });
}

void EditorCheck::playDueBlocks()
{
    if (audioStartTicks == 0)
        audioStartTicks = nowTicks();

    const auto dueSamples = (nowTicks() - audioStartTicks) * (long long) kSampleRateHz / 1000000;
    constexpr double kTwoPi = 6.283185307179586;

    if (samplesPlayed >= dueSamples)
        return;

    // Block by block, as an audio callback would have played them by now.
    while (samplesPlayed < dueSamples)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            const auto phase = (double) ((samplesPlayed + i) % kSamplesPerPeriod) / kSamplesPerPeriod;
            sine[(size_t) i] = (float) (kSinePeak * std::sin (kTwoPi * phase));

            // Noise fills every view from end to end, the drawing's heaviest case.
            if (withNoise)
            {
                noiseState = noiseState * 1664525u + 1013904223u;
                sine[(size_t) i] =
                    0.5f * sine[(size_t) i] + (float) ((double) noiseState / 4294967296.0 - 0.5) * 0.5f;
            }
        }

        process (sine.data(), sine.data(), kBlockSize);
        samplesPlayed += kBlockSize;
    }

    idle();
}

void EditorCheck::checkPicture (const Picture& picture, const std::string& name, int mode)
{
    const auto path = savePicture (picture, name);

    if (! path.empty())
    {
        const auto unixPath = unixPathOf (path);
        std::printf ("picture \"%s\": %s\n",
                     name.c_str(),
                     unixPath.empty() ? asciiText (path.c_str()).c_str() : unixPath.c_str());
    }

    EditorPictureCheck check (checks, picture, name);

    if (! checks.expect (picture.getWidth() == kEditorWidth && picture.getHeight() == kEditorHeight,
                         name + ": the picture is " + sizeText (kEditorWidth, kEditorHeight)))
        return;

    check.checkBackground();
    check.checkCaptions (mode);
    check.checkMeterLabels();

    if (mode == kAmplitudeMode)
        check.checkHistogramShown (kSinePeak);
    else
        check.checkSpectrumShown();

    const EditorLayout layout (kEditorWidth, kEditorHeight);
    check.checkMeterBar (layout.mainMeter, kMainMeterConstants, kSinePeak);
    check.checkHeldPeakText (layout.mainMeter, kMainMeterConstants, kSinePeak);
    check.checkMeterBar (layout.harshMeter,
                         kHarshMeterConstants,
                         (float) (kSinePeak * harshGainAt (kSineHz, kSampleRateHz)));
    // A 1 Hz low-pass leaves a millionth of a 1 kHz tone. The tone's onset rings it at about
    // 1 Hz / 1 kHz of the tone's amplitude (some -66 dB), which the peaks hold for a while: a bar
    // of some 21 %, against the other meters' 70 % and more.
    check.checkMeterNearEmpty (layout.subMeter, kSubMeterConstants, 0.25f);

    if (mode == 0)
        check.checkSpectrumPeak (kSineHz, 20.0, 20000.0);
}

std::wstring EditorCheck::savePicture (const Picture& picture, const std::string& name)
{
    return saveFile (picture.encodeBmp(), name + ".bmp");
}

std::wstring EditorCheck::saveFile (const std::vector<unsigned char>& bytes, const std::string& name)
{
    const auto fileName = pictureName + "-" + name;
    const auto path = pictureFolder + L"\\" + std::wstring (fileName.begin(), fileName.end());
    // Written under a name of its own and renamed when complete: never a partial file.
    const auto partPath = path + L".part";
    const auto file = CreateFileW (partPath.c_str(),
                                   GENERIC_WRITE,
                                   0,
                                   nullptr,
                                   CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
    DWORD written = 0;
    auto saved = file != INVALID_HANDLE_VALUE
                 && WriteFile (file, bytes.data(), (DWORD) bytes.size(), &written, nullptr)
                 && written == bytes.size();

    if (file != INVALID_HANDLE_VALUE)
        saved = CloseHandle (file) && saved;

    saved = saved && MoveFileExW (partPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);

    if (! saved)
        DeleteFileW (partPath.c_str());

    return checks.expect (saved,
                          fileName + " is saved (Windows error " + std::to_string (saved ? 0 : GetLastError())
                              + ")")
               ? path
               : std::wstring();
}
