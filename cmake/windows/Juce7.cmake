# JUCE for the Windows cross builds: Debian 12's JUCE 7.0.5, installed by scripts/setup
# (juce-modules-source). Everything in this folder exists for that JUCE only and goes when the
# Windows modules move to the JUCE the Linux builds use.
find_package (JUCE CONFIG REQUIRED)

# Our own sources make their fonts from juce::FontOptions, which JUCE 7 lacks: they see the
# stand-in of FontOptions.h. JUCE's own sources do not.
function (dravlin_give_sources_font_options)
    get_target_property (sources dravlin_core SOURCES)
    list (FILTER sources INCLUDE REGEX "\\.cpp$")
    list (FILTER sources EXCLUDE REGEX "/cmake/")
    set_property (SOURCE ${sources} TARGET_DIRECTORY dravlin_core APPEND PROPERTY
                  COMPILE_OPTIONS -include "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/FontOptions.h")
endfunction ()
cmake_language (DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL dravlin_give_sources_font_options)
