# Registers each test suite of a GoogleTest program as one CTest test, <prefix><suite>, which runs
# that suite in one process. A process of ours starts slowly next to a case's run (JUCE's set-up,
# and in the sanitizer tree the sanitizers' memory): one process per case took several times as
# long in all as one per suite. A failing suite's output names its case. The suites are read from
# the program when CTest runs, so a suite added to the program joins without configuring again,
# and so does a suite renamed.
#   dravlin_add_suite_tests (<program> [PREFIX <prefix>] [LEAVE_OUT <suite>...])
# <program> is a path or a generator expression such as $<TARGET_FILE:dravlin_tests>. LEAVE_OUT
# names suites, as the program lists them ("Sizes/RenderSize"), that run elsewhere and not here;
# one that the program no longer has fails the test <prefix><suite>.LeftOut, so the list cannot
# go stale.
function (dravlin_add_suite_tests program)
    cmake_parse_arguments (PARSE_ARGV 1 arg "" "PREFIX" "LEAVE_OUT")
    get_filename_component (name "${program}" NAME)
    string (MAKE_C_IDENTIFIER "${arg_PREFIX}${name}" name)
    set (prefix "${arg_PREFIX}")
    set (leave_out "${arg_LEAVE_OUT}")
    set (working "${CMAKE_CURRENT_BINARY_DIR}")
    set (script "${CMAKE_CURRENT_BINARY_DIR}/${name}-suites.cmake")
    configure_file ("${PROJECT_SOURCE_DIR}/tests/suite-tests.cmake.in" "${script}.in" @ONLY)
    file (GENERATE OUTPUT "${script}" INPUT "${script}.in")
    set_property (DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction ()
