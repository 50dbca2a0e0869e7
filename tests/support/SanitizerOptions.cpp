// The settings of AddressSanitizer, LeakSanitizer and UBSan for the programs built with them: the
// sanitizers' runtimes ask for these at start-up, so a program run by hand reports the same way as
// under CTest. ASAN_OPTIONS and the like, when set, still add to them.

#define DRAVLIN_SANITIZER_HOOK extern "C" __attribute__ ((visibility ("default"), used))

DRAVLIN_SANITIZER_HOOK const char* __asan_default_options();
DRAVLIN_SANITIZER_HOOK const char* __ubsan_default_options();
DRAVLIN_SANITIZER_HOOK const char* __lsan_default_suppressions();

// A report ends the program with a stack, leaks are looked for at exit, and an assertion's abort
// shows where it came from.
const char* __asan_default_options()
{
    return "detect_leaks=1:handle_abort=1:check_initialization_order=1:strict_init_order=1";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// fontconfig keeps a little of what it parsed from its configuration files out of reach once JUCE
// has loaded the configuration (FcInitLoadConfigAndFonts, once per process): not ours to fix, and
// it would fail every fuzz run whose first input draws text. libsndfile 1.2.0 leaves the Vorbis
// codec set-up of an Ogg file it gives up on while opening it (vorbis_info_init, inside a failed
// sf_open, which hands us nothing to free): not ours to fix either.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:vorbis_info_init\n"; }
