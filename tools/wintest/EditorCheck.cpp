#include "EditorCheck.h"

#include "AsciiText.h"
#include "EditorLayout.h"
#include "EditorPictureCheck.h"
#include "HostWindow.h"
#include "Picture.h"
#include "TypefaceReport.h"
#include "VBlankProbe.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <windows.h>

namespace
{
constexpr float kSinePeak = 0.5f;
constexpr double kSineHz = 1000.0;
// A whole number of samples per period: the sine repeats exactly, its crest on a sample.
constexpr int kSamplesPerPeriod = 48;

constexpr int kAmplitudeMode = 3;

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

bool EditorCheck::openWindow (int width, int height)
{
    window = std::make_unique<HostWindow> (width, height);
    return checks.expect (window->isOpen(), "the host's window opens");
}

void EditorCheck::expectOpeningSize (int readWidth, int readHeight)
{
    const auto child = window->getChildSize();
    checks.expect (readWidth == kEditorWidth && readHeight == kEditorHeight && child.cx == kEditorWidth
                       && child.cy == kEditorHeight,
                   "the editor opens at " + sizeText (kEditorWidth, kEditorHeight) + ", in a window of that size (read "
                       + sizeText (readWidth, readHeight) + ", window " + sizeText ((int) child.cx, (int) child.cy)
                       + ")");
}

std::string EditorCheck::sizeText (int width, int height)
{
    return std::to_string (width) + " x " + std::to_string (height);
}

void EditorCheck::checkPictures()
{
    const VBlankProbe probe (window->getHandle());
    refreshRuns = probe.displayHasVBlank();
    noRefreshReason = "the editor's display refresh does not run here";
    std::printf (
        "display refresh: %s\n",
        refreshRuns
            ? "runs, the display reports its vertical blank"
            : ("does not run: it follows the display's vertical blank, and " + probe.getReason()).c_str());

    for (const auto* face : { L"Microsoft Sans Serif", L"Arial" })
        std::printf ("typeface %s\n", TypefaceReport::describe (face).c_str());

    playFor (1.5);
    checkPicture (window->capture(), "spectrum", 0);

    const auto& amplitudeButton = EditorLayout (kEditorWidth, kEditorHeight).buttons[kAmplitudeMode];
    window->click (amplitudeButton.x + amplitudeButton.width / 2,
                   amplitudeButton.y + amplitudeButton.height / 2,
                   [this] { playDueBlocks(); });
    playFor (1.0);
    // JUCE holds back every repaint of its own until the display's next vertical blank. Where none
    // comes, the click's outcome and the histogram show once Windows has the window redrawn, as when
    // it is uncovered; where they come, this redraw changes nothing.
    window->invalidate();
    playFor (0.2);
    checkPicture (window->capture(), "amplitude", kAmplitudeMode);

    closeEditor();
    playFor (0.2);

    if (openEditor())
    {
        playFor (0.8);
        checkPicture (window->capture(), "reopened", kAmplitudeMode);
    }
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
        }

        process (sine.data(), kBlockSize);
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

    if (refreshRuns)
    {
        check.checkMainMeterPeak (kSinePeak);

        if (mode == 0)
            check.checkSpectrumPeak (kSineHz, 20.0, 20000.0);
    }
    else
    {
        checks.skip (name + ": the main meter's bar at the sine's peak", noRefreshReason);

        if (mode == 0)
            checks.skip (name + ": the spectrum's highest point at 1 kHz", noRefreshReason);
    }
}

std::wstring EditorCheck::savePicture (const Picture& picture, const std::string& name)
{
    const auto fileName = pictureName + "-" + name + ".bmp";
    const auto path = pictureFolder + L"\\" + std::wstring (fileName.begin(), fileName.end());
    // Written under a name of its own and renamed when complete: never a partial picture.
    const auto partPath = path + L".part";
    const auto bytes = picture.encodeBmp();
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
                          name + ": the picture is saved (Windows error "
                              + std::to_string (saved ? 0 : GetLastError()) + ")")
               ? path
               : std::wstring();
}
