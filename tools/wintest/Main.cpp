// dravlin-wintest: loads a Windows module of the plug-in the way a host does and checks it.
// Runs under Wine in the tests; the exit status is 0 when every check is met.

#include "CheckList.h"
#include "VersionResourceCheck.h"
#include "Vst2EditorCheck.h"
#include "Vst2ModuleCheck.h"
#include "Vst3EditorCheck.h"
#include "Vst3ModuleCheck.h"

#include <cstdio>
#include <string>

// shellapi.h needs windows.h before it.
#include <windows.h>

#include <shellapi.h>

namespace
{
constexpr const char* kUsage =
    "usage: dravlin-wintest version|vst3|vst2 <module file>\n"
    "       dravlin-wintest vst3-editor|vst2-editor <module file> <picture folder>\n"
    "       dravlin-wintest vst3-paint-time <module file>\n"
    "  version      checks the version resource of a module\n"
    "  vst3         loads a VST3 module (the file inside the .vst3 bundle) and plays audio through it\n"
    "  vst2         loads a VST2 module and plays audio through it\n"
    "  vst3-editor  opens a VST3 module's editor in a window, plays a sine, checks pictures of the\n"
    "               editor and saves them in the folder as vst3-editor-*.bmp\n"
    "  vst2-editor  the same for a VST2 module; its pictures are vst2-editor-*.bmp from the 32-bit\n"
    "               host, vst2-editor-64bit-*.bmp from the 64-bit one\n"
    "  vst3-paint-time  times the VST3 editor's refresh and paint at 700 x 450 and 1920 x 1080 in\n"
    "               each mode while a sine and noise play (a measurement: it checks only that it could)\n";
} // namespace

int main()
{
    // The wide command line: module paths may hold more than the ANSI code page does.
    int argc = 0;
    auto** argv = CommandLineToArgvW (GetCommandLineW(), &argc);

    const std::wstring check = argv != nullptr && argc > 1 ? argv[1] : L"";
    const auto expectedArguments = check == L"vst3-editor" || check == L"vst2-editor" ? 4 : 3;

    if (argv == nullptr || argc != expectedArguments)
    {
        std::fprintf (stderr,
                      "dravlin-wintest: expected a check and a module file%s\n%s",
                      expectedArguments == 4 ? ", then a folder for the pictures" : "",
                      kUsage);
        return 2;
    }

    const std::wstring path = argv[2];
    const std::wstring folder = argc > 3 ? argv[3] : L"";
    LocalFree (argv);

    if (GetFileAttributesW (path.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        std::fprintf (stderr, "dravlin-wintest: no module file at the path given\n");
        return 2;
    }

    if (! folder.empty())
    {
        const auto attributes = GetFileAttributesW (folder.c_str());

        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        {
            std::fprintf (stderr, "dravlin-wintest: no folder for the pictures at the path given\n");
            return 2;
        }
    }

    CheckList checks;

    if (check == L"version")
        VersionResourceCheck (checks).run (path);
    else if (check == L"vst3")
        Vst3ModuleCheck (checks).run (path);
    else if (check == L"vst2")
        Vst2ModuleCheck (checks).run (path);
    else if (check == L"vst3-editor")
        Vst3EditorCheck (checks, folder).run (path);
    else if (check == L"vst3-paint-time")
        Vst3EditorCheck (checks, folder).timePaint (path);
    else if (check == L"vst2-editor")
        // The 32-bit module is the one delivered; a 64-bit one is built for the tests alone, and
        // its pictures say so.
        Vst2EditorCheck (checks, folder, sizeof (void*) == 8 ? "vst2-editor-64bit" : "vst2-editor")
            .run (path);
    else
    {
        std::fprintf (stderr,
                      "dravlin-wintest: unknown check (version, vst3, vst2, vst3-editor, vst2-editor or "
                      "vst3-paint-time)\n%s",
                      kUsage);
        return 2;
    }

    std::printf ("%d check(s) failed\n", checks.getFailures());
    return checks.getFailures() == 0 ? 0 : 1;
}
