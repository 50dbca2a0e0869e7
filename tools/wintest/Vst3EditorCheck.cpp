/*
 * Drives a plug-in's editor from the host's side. Each public method loads the module, calls
 * startPlugin, runs one inherited check and calls stopPlugin. startPlugin fills the component,
 * controller, connection and processor members, and the methods after it use them without testing
 * for null, so they need it to have returned true. In the same way openEditor must succeed before
 * checkOpenEditor and resizeEditor, which use the view and the window. Audio passes through one
 * StereoBlock, filled by process and read back by getOutput.
 */
#include "Vst3EditorCheck.h"

#include "HostWindow.h"
#include "Vst3Module.h"
#include "Vst3StereoBlock.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <algorithm>

using namespace Steinberg;

namespace
{
// The class IDs of JUCE's processor component, built from our four-character codes.
const FUID kComponentId (0xABCDEF01, 0x9182FAEB, 0x5A656E71 /* "Zenq" */, 0x44377A77 /* "D7zw" */);
} // namespace

// The block is allocated once, at the largest size that process will be given, so playing audio
// allocates nothing here.
Vst3EditorCheck::Vst3EditorCheck (CheckList& checksToUse, const std::wstring& folder, const std::string& name)
    : EditorCheck (checksToUse, folder, name)
    , block (std::make_unique<Vst3StereoBlock> (kBlockSize))
{
}

// Defined here because the header only declares Vst3StereoBlock, and unique_ptr needs the complete
// type to delete it.
Vst3EditorCheck::~Vst3EditorCheck() = default;

void Vst3EditorCheck::run (const std::wstring& modulePath)
{
    // A local, so that it outlives stopPlugin: the interfaces released there run the module's
    // code, and the module's destructor calls ExitDll.
    const Vst3Module module (modulePath, checks);

    // A null factory needs no message here, since Vst3Module has already put the failed step on
    // the check list. The test comes first so that startPlugin never gets a null reference.
    if (module.getFactory() != nullptr && startPlugin (*module.getFactory()))
    {
        checkEditor();
        stopPlugin();
    }
}

void Vst3EditorCheck::timePaint (const std::wstring& modulePath)
{
    const Vst3Module module (modulePath, checks);

    if (module.getFactory() != nullptr && startPlugin (*module.getFactory()))
    {
        timeRefreshAndPaint();
        stopPlugin();
    }
}

void Vst3EditorCheck::playFixedInput (const std::wstring& modulePath, int top)
{
    const Vst3Module module (modulePath, checks);

    if (module.getFactory() != nullptr && startPlugin (*module.getFactory()))
    {
        // The qualifier is needed: the two-argument playFixedInput of this class hides the
        // inherited one, so a plain call with only `top` would not compile.
        EditorCheck::playFixedInput (top);
        stopPlugin();
    }
}

// Goes through the steps in the order VST3 asks for and stops at the first one that fails, because
// each needs the interfaces obtained before it. True means that the processor is active and
// processing, and that stopPlugin is due.
bool Vst3EditorCheck::startPlugin (IPluginFactory& factory)
{
    TUID cid;
    kComponentId.toTUID (cid);
    Vst::IComponent* newComponent = nullptr;
    factory.createInstance (cid, Vst::IComponent::iid, reinterpret_cast<void**> (&newComponent));
    // createInstance hands over a reference that is already counted, and the member holds it from
    // here. The pointer starts as null, so a failed creation shows up as a null object below.
    component.reset (newComponent);

    if (! checks.expect (component.object != nullptr && component->initialize (nullptr) == kResultOk,
                         "the processor component is made and initialises"))
        return false;

    // The controller is a class of its own, which the component names.
    TUID controllerId;
    Vst::IEditController* newController = nullptr;

    // If the component names no controller class, newController stays null and the next
    // expectation reports it.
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
    // Cleared between the two queries, so that a query that leaves the pointer alone cannot put
    // the component's connection point into controllerConnection, where it would be released
    // twice.
    point = nullptr;
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&point));
    controllerConnection.reset (point);

    // Each side is told of the other, since a connect call only informs the object it is made on.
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

    // setBusArrangements takes pointers to arrays, hence the two variables, each an array of one
    // bus.
    Vst::SpeakerArrangement in = Vst::SpeakerArr::kStereo, out = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, kBlockSize, kSampleRateHz };
    // The order matters: arrangements, setup and bus activation belong to the inactive state, so
    // setActive comes last. The chain stops at the first refusal, and one expectation covers all
    // five calls.
    const auto started = processor->setBusArrangements (&in, 1, &out, 1) == kResultTrue
                         && processor->setupProcessing (setup) == kResultOk
                         && component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                         && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                         && component->setActive (true) == kResultOk;

    if (! checks.expect (started, "the processor takes stereo at 48 kHz in 512-sample blocks and activates"))
        return false;

    // The result is not an expectation, because a processor may answer kNotImplemented here and
    // still play.
    processor->setProcessing (true);
    return true;
}

// Undoes startPlugin in reverse. It tests no pointer, so call it only after startPlugin returned
// true.
void Vst3EditorCheck::stopPlugin()
{
    processor->setProcessing (false);
    component->setActive (false);
    // Both ends are disconnected while both objects are still alive and initialised, so neither
    // keeps a pointer to a peer that has been terminated.
    componentConnection->disconnect (controllerConnection.object);
    controllerConnection->disconnect (componentConnection.object);
    componentConnection.reset();
    controllerConnection.reset();
    // This interface was queried from the component, so its reference goes before the component is
    // terminated and released.
    processor.reset();
    checks.expect (controller->terminate() == kResultOk, "the controller terminates");
    controller.reset();
    checks.expect (component->terminate() == kResultOk, "the component terminates");
    component.reset();
}

// Works in the order view, size, window, attachment, because the window is opened at the size the
// view reports. A false return can leave a view or a window behind, which closeEditor clears.
bool Vst3EditorCheck::openEditor()
{
    view.reset (controller->createView (Vst::ViewType::kEditor));

    if (! checks.expect (view.object != nullptr, "the controller creates the editor's view")
        || ! checks.expect (view->isPlatformTypeSupported (kPlatformTypeHWND) == kResultTrue,
                            "the view takes a window handle (HWND)"))
        return false;

    ViewRect size;
    checks.expect (view->getSize (&size) == kResultOk, "the view tells its size before it is attached");

    if (! openWindow (size.getWidth(), size.getHeight()))
        return false;

    // Kept in a member so that closeEditor calls removed() only for a view that was really
    // attached.
    attached = view->attached (window->getHandle(), kPlatformTypeHWND) == kResultOk;

    if (! checks.expect (attached, "the view attaches to the host's window"))
        return false;

    // Cleared first, so that a getSize that fails reads as 0 x 0 instead of repeating the size
    // from before the attachment.
    size = {};
    view->getSize (&size);
    expectOpeningSize (size.getWidth(), size.getHeight());
    return true;
}

// The view must leave the window before the window is destroyed, because its own window is a child
// of it. After an openEditor that stopped early, `attached` is false and removed() is skipped.
void Vst3EditorCheck::closeEditor()
{
    if (attached)
        checks.expect (view->removed() == kResultOk, "the view lets go of the host's window");

    attached = false;
    view.reset();
    window.reset();
}

// Needs an attached view. The last case goes back to the first size, so later checks don't start
// from one of the sizes tried here.
void Vst3EditorCheck::checkOpenEditor()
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

    // Width and height are limited separately. Asked for 120 x 9000, the constraint must raise the
    // width to 300 and lower the height to 8192; asked for 100 x 50, it must raise both, to 300 x
    // 200.
    for (const auto& c : cases)
    {
        // checkSizeConstraint rewrites this rectangle in place, so from then on it holds the
        // view's answer and no longer the request.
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
        // The view gets the constrained rectangle, not the requested one: for the 100 x 50 case
        // both the window and the view are set to 300 x 200.
        const auto resized = view->onSize (&rect) == kResultTrue;
        playFor (0.1);
        ViewRect now;
        view->getSize (&now);
        const auto child = window->getChildSize();
        // The view's own report and the real size of its child window are compared separately,
        // since a view could report the new size while its window kept the old one.
        checks.expect (resized && now.getWidth() == c.expectedWidth && now.getHeight() == c.expectedHeight
                           && child.cx == c.expectedWidth && child.cy == c.expectedHeight,
                       "resized to " + expected + ", the view and its window have that size (read "
                           + sizeText (now.getWidth(), now.getHeight()) + ", window "
                           + sizeText ((int) child.cx, (int) child.cy) + ")");
    }
}

// Doesn't ask the size constraint, so the caller must choose a size the view accepts. Success is
// judged by the child window's real size as well as by the view's answer.
bool Vst3EditorCheck::resizeEditor (int width, int height)
{
    ViewRect rect (0, 0, width, height);
    window->setClientSize (width, height);
    const auto resized = view->onSize (&rect) == kResultTrue;
    playFor (0.2);
    const auto child = window->getChildSize();
    return resized && child.cx == width && child.cy == height;
}

// numSamples must not exceed kBlockSize, the length of the block's channels. The result stays in
// the block for getOutput.
void Vst3EditorCheck::process (const float* left, const float* right, int numSamples)
{
    std::copy (left, left + numSamples, block->getInput (0));
    std::copy (right, right + numSamples, block->getInput (1));
    block->process (*processor.object, numSamples);
}

// Points into the block, so the next process call overwrites what it shows.
const float* Vst3EditorCheck::getOutput (int channel) const { return block->getOutput (channel); }
