// dravlin-wintest: loads a Windows module of the plug-in the way a host does and checks it.
// Runs under Wine in the tests; the exit status is 0 when every check is met.

#include "CheckList.h"
#include "LoadedModule.h"
#include "ModulesSameCheck.h"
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
    "       dravlin-wintest vst3-editor|vst2-editor|vst3-play|vst2-play <module file> <folder>\n"
    "       dravlin-wintest vst3-paint-time <module file>\n"
    "       dravlin-wintest hold <module file>\n"
    "       dravlin-wintest same <folder>\n"
    "       dravlin-wintest fault\n"
    "  version      checks the version resource of a module\n"
    "  vst3         loads a VST3 module (the file inside the .vst3 bundle) and plays audio through it\n"
    "  vst2         loads a VST2 module and plays audio through it\n"
    "  vst3-editor  opens a VST3 module's editor in a window, plays a sine, checks pictures of the\n"
    "               editor and saves them in the folder as vst3-editor-*.bmp\n"
    "  vst2-editor  the same for a VST2 module; its pictures are vst2-editor-*.bmp from the 32-bit\n"
    "               host, vst2-editor-64bit-*.bmp from the 64-bit one\n"
    "  vst3-play    plays a fixed input through a VST3 module with its editor open, block by block,\n"
    "               and saves the output and the editor's picture at rest in the folder as vst3-play-*\n"
    "  vst2-play    the same for a VST2 module, as vst2-play-*\n"
    "  same         compares the vst2-play-* and vst3-play-* files in the folder: outputs bit for\n"
    "               bit, pictures pixel for pixel\n"
    "  fault        runs an illegal instruction, so that whoever runs the checks shows that a\n"
    "               program that faults is reported at once\n"
    "  vst3-paint-time  times the VST3 editor's refresh and paint at 700 x 450, 1920 x 1080 and\n"
    "               3840 x 2160 in each mode while a sine and noise play (a measurement: it checks\n"
    "               only that it could)\n"
    "  hold         loads a module, as a running host holds it, prints \"holding\" and keeps it\n"
    "               loaded until its standard input ends\n";

// These checks take a module file and a folder. "same" is left out because its folder is its only
// argument.
bool takesFolder (const std::wstring& check)
{
    return check == L"vst3-editor" || check == L"vst2-editor" || check == L"vst3-play"
           || check == L"vst2-play";
}
} // namespace

// The arguments are checked before any module is loaded. Status 2 means the command line could not
// be used, 1 that a check failed or that the module to hold did not load.
int main()
{
    // The wide command line: module paths may hold more than the ANSI code page does.
    int argc = 0;
    // The array and its strings are one block, released by a single LocalFree(), so whatever is
    // needed later must be copied into strings first.
    auto** argv = CommandLineToArgvW (GetCommandLineW(), &argc);

    const std::wstring check = argv != nullptr && argc > 1 ? argv[1] : L"";
    // Handled ahead of the argument count, since it needs neither a file nor a folder.
    if (check == L"fault")
    {
        LocalFree (argv);
        // The trap ends the process without the normal exit that would write out buffered text.
        std::fflush (stdout);
        // ud2: the processor's own illegal instruction, as a module built for a newer processor
        // meets it.
        __builtin_trap();
    }

    // The program's own name counts: "vst3 <module file>" makes 3 and "vst3-play <module file>
    // <folder>" makes 4. An unknown check is held to 3 here and turned away only at the end.
    const auto expectedArguments = takesFolder (check) ? 4 : 3;

    if (argv == nullptr || argc != expectedArguments)
    {
        std::fprintf (stderr,
                      "dravlin-wintest: expected a check and %s\n%s",
                      check == L"same"      ? "a folder"
                      : takesFolder (check) ? "a module file, then a folder"
                                            : "a module file",
                      kUsage);
        return 2;
    }

    const std::wstring path = argv[2];
    // Checks without a folder leave this empty, which skips the folder test below.
    const std::wstring folder = check == L"same" ? path : argc > 3 ? argv[3] : L"";
    LocalFree (argv);

    // Only existence is tested here, so a mistyped path gives status 2 instead of counting as a
    // failed check.
    if (check != L"same" && GetFileAttributesW (path.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        std::fprintf (stderr, "dravlin-wintest: no module file at the path given\n");
        return 2;
    }

    if (! folder.empty())
    {
        const auto attributes = GetFileAttributesW (folder.c_str());

        // An ordinary file at the folder's path is refused as well.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        {
            std::fprintf (stderr, "dravlin-wintest: no folder at the path given\n");
            return 2;
        }
    }

    if (check == L"hold")
    {
        // The module stays loaded until this block returns, when the destructor frees it.
        const LoadedModule module (path, LoadedModule::Use::code);

        if (! module.isLoaded())
        {
            std::fprintf (stderr,
                          "dravlin-wintest: the module did not load (error %lu)\n",
                          module.getLoadError());
            return 1;
        }

        std::printf ("holding\n");
        // Output to a pipe is buffered, so without the flush a process waiting for "holding" would
        // not see it while the module is held.
        std::fflush (stdout);
        char ignored[256];

        // Blocks until input arrives and discards it; zero means the input has ended or failed,
        // and the hold is over.
        while (std::fread (ignored, 1, sizeof (ignored), stdin) > 0)
        {
        }

        return 0;
    }

    // Shared by reference with the one check that runs, so the failures can be counted after that
    // check object is gone.
    CheckList checks;

    if (check == L"version")
        VersionResourceCheck (checks).run (path);
    else if (check == L"vst3")
        Vst3ModuleCheck (checks).run (path);
    else if (check == L"vst2")
        Vst2ModuleCheck (checks).run (path);
    else if (check == L"vst3-editor")
        Vst3EditorCheck (checks, folder, "vst3-editor").run (path);
    else if (check == L"vst3-paint-time")
        Vst3EditorCheck (checks, folder, "vst3-editor").timePaint (path);
    // The two players' windows one above the other, so that both may play at once on one screen.
    else if (check == L"vst3-play")
        Vst3EditorCheck (checks, folder, ModulesSameCheck::kVst3Name).playFixedInput (path, 520);
    else if (check == L"vst2-play")
        Vst2EditorCheck (checks, folder, ModulesSameCheck::kVst2Name).playFixedInput (path, 20);
    else if (check == L"same")
        ModulesSameCheck (checks).run (folder);
    else if (check == L"vst2-editor")
        // The 32-bit module is the one delivered; a 64-bit one is built for the tests alone, and
        // its pictures say so.
        Vst2EditorCheck (checks, folder, sizeof (void*) == 8 ? "vst2-editor-64bit" : "vst2-editor")
            .run (path);
    else
    {
        // Reached only with the right number of arguments and an existing path; otherwise one of
        // the earlier messages has already ended the run.
        std::fprintf (stderr,
                      "dravlin-wintest: unknown check (version, vst3, vst2, vst3-editor, vst2-editor, "
                      "vst3-play, vst2-play, same, vst3-paint-time or hold)\n%s",
                      kUsage);
        return 2;
    }

    std::printf ("%d check(s) failed\n", checks.getFailures());
    // The count is reduced to 0 or 1 because some systems keep only the low eight bits of an exit
    // status, where 256 failures would read as 0.
    return checks.getFailures() == 0 ? 0 : 1;
}
