#include "Vst3EditorCheck.h"

#include "AsciiText.h"
#include "EditorPictureCheck.h"
#include "HostWindow.h"
#include "Picture.h"
#include "TypefaceReport.h"
#include "VBlankProbe.h"
#include "Vst3Module.h"
#include "Vst3StereoBlock.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace Steinberg;

namespace
{
constexpr double kSampleRateHz = 48000.0;
constexpr int kBlockSize = 512;
constexpr float kSinePeak = 0.5f;
constexpr double kSineHz = 1000.0;
// A whole number of samples per period: the sine repeats exactly, its crest on a sample.
constexpr int kSamplesPerPeriod = 48;
static_assert (kSampleRateHz / kSineHz == kSamplesPerPeriod);

constexpr int kEditorWidth = 700, kEditorHeight = 450;
constexpr int kAmplitudeMode = 3;
// The class IDs of JUCE's processor component, built from our four-character codes.
const FUID kComponentId (0xABCDEF01, 0x9182FAEB, 0x5A656E71 /* "Zenq" */, 0x44377A77 /* "D7zw" */);

std::string sizeText (int width, int height)
{
    return std::to_string (width) + " x " + std::to_string (height);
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

Vst3EditorCheck::Vst3EditorCheck (CheckList& checksToUse, const std::wstring& folder)
    : checks (checksToUse)
    , pictureFolder (folder)
    , block (std::make_unique<Vst3StereoBlock> (kBlockSize))
{
}

Vst3EditorCheck::~Vst3EditorCheck() = default;

void Vst3EditorCheck::run (const std::wstring& modulePath)
{
    const Vst3Module module (modulePath, checks);

    if (module.getFactory() != nullptr && startPlugin (*module.getFactory()))
    {
        if (openEditor())
        {
            checkSizes();
            checkPictures();
            closeEditor();
        }

        stopPlugin();
    }
}

bool Vst3EditorCheck::startPlugin (IPluginFactory& factory)
{
    TUID cid;
    kComponentId.toTUID (cid);
    Vst::IComponent* newComponent = nullptr;
    factory.createInstance (cid, Vst::IComponent::iid, reinterpret_cast<void**> (&newComponent));
    component.reset (newComponent);

    if (! checks.expect (component.object != nullptr && component->initialize (nullptr) == kResultOk,
                         "the processor component is made and initialises"))
        return false;

    // The controller is a class of its own, which the component names.
    TUID controllerId;
    Vst::IEditController* newController = nullptr;

    if (component->getControllerClassId (controllerId) == kResultOk)
        factory.createInstance (controllerId,
                                Vst::IEditController::iid,
                                reinterpret_cast<void**> (&newController));

    controller.reset (newController);

    if (! checks.expect (controller.object != nullptr && controller->initialize (nullptr) == kResultOk,
                         "the component names its edit controller, which is made and initialises"))
        return false;

    // Connected directly, as most hosts do: the controller finds its processor through this.
    Vst::IConnectionPoint* point = nullptr;
    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&point));
    componentConnection.reset (point);
    point = nullptr;
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&point));
    controllerConnection.reset (point);

    if (! checks.expect (componentConnection.object != nullptr && controllerConnection.object != nullptr
                             && componentConnection->connect (controllerConnection.object) == kResultOk
                             && controllerConnection->connect (componentConnection.object) == kResultOk,
                         "the component and the controller connect"))
        return false;

    Vst::IAudioProcessor* newProcessor = nullptr;
    component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&newProcessor));
    processor.reset (newProcessor);

    if (! checks.expect (processor.object != nullptr, "the component is an audio processor"))
        return false;

    Vst::SpeakerArrangement in = Vst::SpeakerArr::kStereo, out = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, kBlockSize, kSampleRateHz };
    const auto started = processor->setBusArrangements (&in, 1, &out, 1) == kResultTrue
                         && processor->setupProcessing (setup) == kResultOk
                         && component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                         && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                         && component->setActive (true) == kResultOk;

    if (! checks.expect (started, "the processor takes stereo at 48 kHz in 512-sample blocks and activates"))
        return false;

    processor->setProcessing (true);
    return true;
}

void Vst3EditorCheck::stopPlugin()
{
    processor->setProcessing (false);
    component->setActive (false);
    componentConnection->disconnect (controllerConnection.object);
    controllerConnection->disconnect (componentConnection.object);
    componentConnection.reset();
    controllerConnection.reset();
    processor.reset();
    checks.expect (controller->terminate() == kResultOk, "the controller terminates");
    controller.reset();
    checks.expect (component->terminate() == kResultOk, "the component terminates");
    component.reset();
}

bool Vst3EditorCheck::openEditor()
{
    view.reset (controller->createView (Vst::ViewType::kEditor));

    if (! checks.expect (view.object != nullptr, "the controller creates the editor's view")
        || ! checks.expect (view->isPlatformTypeSupported (kPlatformTypeHWND) == kResultTrue,
                            "the view takes a window handle (HWND)"))
        return false;

    ViewRect size;
    checks.expect (view->getSize (&size) == kResultOk, "the view tells its size before it is attached");
    window = std::make_unique<HostWindow> (size.getWidth(), size.getHeight());

    if (! checks.expect (window->isOpen(), "the host's window opens")
        || ! checks.expect (view->attached (window->getHandle(), kPlatformTypeHWND) == kResultOk,
                            "the view attaches to the host's window"))
        return false;

    checks.expect (view->getSize (&size) == kResultOk && size.getWidth() == kEditorWidth
                       && size.getHeight() == kEditorHeight,
                   "the editor opens at " + sizeText (kEditorWidth, kEditorHeight) + " (read "
                       + sizeText (size.getWidth(), size.getHeight()) + ")");
    // Let the editor draw itself once before anything else happens.
    playFor (0.3);
    return true;
}

void Vst3EditorCheck::closeEditor()
{
    if (view.object != nullptr)
        checks.expect (view->removed() == kResultOk, "the view lets go of the host's window");

    view.reset();
    window.reset();
}

void Vst3EditorCheck::checkSizes()
{
    checks.expect (view->canResize() == kResultTrue, "the view can be resized");

    // What a host asks for, and the size the view's constraint must make of it. Sizes beyond the
    // screen are only asked about: nothing is drawn at them.
    const struct
    {
        const char* what;
        int requestedWidth, requestedHeight;
        int expectedWidth, expectedHeight;
        bool applied;
    } cases[] = {
        { "a larger size", 900, 500, 900, 500, true },
        { "the smallest size", 300, 200, 300, 200, true },
        { "a size below the smallest", 100, 50, 300, 200, true },
        { "a size beyond the largest", 10000, 9000, 8192, 8192, false },
        { "a narrow, tall size", 120, 9000, 300, 8192, false },
        { "the first size again", kEditorWidth, kEditorHeight, kEditorWidth, kEditorHeight, true },
    };

    for (const auto& c : cases)
    {
        ViewRect rect (0, 0, c.requestedWidth, c.requestedHeight);
        const auto requested = sizeText (c.requestedWidth, c.requestedHeight);
        const auto expected = sizeText (c.expectedWidth, c.expectedHeight);
        const auto answered = view->checkSizeConstraint (&rect) == kResultTrue;
        checks.expect (answered && rect.getWidth() == c.expectedWidth && rect.getHeight() == c.expectedHeight,
                       std::string ("asked for ") + c.what + ", " + requested
                           + ", the view's constraint gives " + expected + " (read "
                           + sizeText (rect.getWidth(), rect.getHeight()) + ")");

        if (! c.applied)
            continue;

        // As a host resizes: its window first, then the view.
        window->setClientSize (rect.getWidth(), rect.getHeight());
        const auto resized = view->onSize (&rect) == kResultTrue;
        playFor (0.1);
        ViewRect now;
        view->getSize (&now);
        const auto child = window->getChildSize();
        checks.expect (resized && now.getWidth() == c.expectedWidth && now.getHeight() == c.expectedHeight
                           && child.cx == c.expectedWidth && child.cy == c.expectedHeight,
                       "resized to " + expected + ", the view and its window have that size (read "
                           + sizeText (now.getWidth(), now.getHeight()) + ", window "
                           + sizeText ((int) child.cx, (int) child.cy) + ")");
    }
}

void Vst3EditorCheck::checkPictures()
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
        playFor (0.5);
        checkPicture (window->capture(), "reopened", kAmplitudeMode);
    }
}

void Vst3EditorCheck::playFor (double seconds)
{
    // The audio goes on while no editor is open, as in a host.
    HostWindow::pumpMessages (seconds, [this] { playDueBlocks(); });
}

void Vst3EditorCheck::playDueBlocks()
{
    if (audioStartTicks == 0)
        audioStartTicks = nowTicks();

    const auto dueSamples = (nowTicks() - audioStartTicks) * (long long) kSampleRateHz / 1000000;
    constexpr double kTwoPi = 6.283185307179586;

    while (samplesPlayed < dueSamples)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            const auto phase = (double) ((samplesPlayed + i) % kSamplesPerPeriod) / kSamplesPerPeriod;
            block->getInput (0)[i] = block->getInput (1)[i] = (float) (kSinePeak * std::sin (kTwoPi * phase));
        }

        block->process (*processor.object, kBlockSize);
        samplesPlayed += kBlockSize;
    }
}

void Vst3EditorCheck::checkPicture (const Picture& picture, const std::string& name, int mode)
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

std::wstring Vst3EditorCheck::savePicture (const Picture& picture, const std::string& name)
{
    const auto path = pictureFolder + L"\\vst3-editor-" + std::wstring (name.begin(), name.end()) + L".bmp";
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
