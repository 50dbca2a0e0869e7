# Windows settings of the plug-in modules: their file names, the VST3 bundle, and the version
# resource from Identity.cmake as the only VERSIONINFO in each module.
enable_language (RC)

# The string table's block name: the language, then the code page, four hex digits each.
string (SUBSTRING "${DRAVLIN_WIN_LANGUAGE}" 2 4 language_hex)
math (EXPR code_page_hex "0x10000 + ${DRAVLIN_WIN_CODE_PAGE}" OUTPUT_FORMAT HEXADECIMAL)
string (SUBSTRING "${code_page_hex}" 3 4 code_page_hex)
string (TOUPPER "${language_hex}${code_page_hex}" dravlin_win_string_table)

set (version_rc "${CMAKE_CURRENT_BINARY_DIR}/VersionInfo.rc")
configure_file (VersionInfo.rc.in "${version_rc}" @ONLY)
set (common_controls_manifest "${CMAKE_CURRENT_SOURCE_DIR}/windows/CommonControls.manifest")
set (common_controls_rc "${CMAKE_CURRENT_BINARY_DIR}/CommonControls.rc")
configure_file (windows/CommonControls.rc.in "${common_controls_rc}" @ONLY)
set_source_files_properties ("${common_controls_rc}" PROPERTIES OBJECT_DEPENDS "${common_controls_manifest}")

foreach (kind VST3 VST)
    set (module QuorlixDravlin_${kind})
    if (NOT TARGET ${module})
        continue ()
    endif ()

    # JUCE gives each format its own resources.rc, with a VERSIONINFO of the plug-in version, as an
    # object library it links; Windows would then show whichever it finds first. Ours replaces it.
    get_target_property (libraries ${module} LINK_LIBRARIES)
    list (FILTER libraries EXCLUDE REGEX "_rc_lib$")
    set_property (TARGET ${module} PROPERTY LINK_LIBRARIES ${libraries})
    target_sources (${module} PRIVATE "${version_rc}" "${common_controls_rc}")

    set_target_properties (${module} PROPERTIES PREFIX "" SUFFIX ".dll")

    # JUCE's flags leave debug information in optimised builds too, half of a module's size; the
    # delivered modules carry none.
    target_link_options (${module} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s>)
    # No link time in the PE header: the same sources give the same module, and the same package.
    target_link_options (${module} PRIVATE -Wl,--no-insert-timestamp)
endforeach ()

if (TARGET QuorlixDravlin_VST)
    target_sources (QuorlixDravlin_VST PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Vst2Exports.def")
    if (CMAKE_SIZEOF_VOID_P EQUAL 4)
        set_target_properties (QuorlixDravlin_VST PROPERTIES
            OUTPUT_NAME "${DRAVLIN_WIN_VST2_MODULE_NAME}")
    else ()
        # The VST2 module delivered is the 32-bit one. A 64-bit build of it exists only so that
        # the tests run the VST2 code on machines that run no 32-bit code; it is named and kept
        # apart from the artefacts so that it is never taken for a deliverable.
        set (test_only_folder "${CMAKE_BINARY_DIR}/test-only")
        set_target_properties (QuorlixDravlin_VST PROPERTIES
            OUTPUT_NAME "${DRAVLIN_PRODUCT_NAME} 64bit test only"
            ARCHIVE_OUTPUT_DIRECTORY "${test_only_folder}"
            LIBRARY_OUTPUT_DIRECTORY "${test_only_folder}"
            RUNTIME_OUTPUT_DIRECTORY "${test_only_folder}")
    endif ()
endif ()

if (TARGET QuorlixDravlin_VST3)
    # Linked as "Quorlix Dravlin.dll" beside the bundle, then copied into the bundle under the
    # name VST3 hosts look for: Quorlix Dravlin.vst3/Contents/<arch>-win/Quorlix Dravlin.vst3.
    get_target_property (vst3_folder QuorlixDravlin_VST3 ARCHIVE_OUTPUT_DIRECTORY)
    if (CMAKE_SIZEOF_VOID_P EQUAL 8)
        set (vst3_arch x86_64-win)
    else ()
        set (vst3_arch x86-win)
    endif ()
    set (bundle_module
         "${vst3_folder}/${DRAVLIN_PRODUCT_NAME}.vst3/Contents/${vst3_arch}/${DRAVLIN_PRODUCT_NAME}.vst3")
    set_target_properties (QuorlixDravlin_VST3 PROPERTIES
        OUTPUT_NAME "${DRAVLIN_WIN_VST3_MODULE_NAME}"
        LIBRARY_OUTPUT_DIRECTORY "${vst3_folder}"
        RUNTIME_OUTPUT_DIRECTORY "${vst3_folder}")
    add_custom_command (TARGET QuorlixDravlin_VST3 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:QuorlixDravlin_VST3>" "${bundle_module}"
        VERBATIM)
endif ()

# The bundle's moduleinfo.json, written by JUCE's helper as on Windows, the helper built here for
# Windows and run under Wine on the module just built (64-bit: this machine runs no 32-bit code).
# Wine's prefix and home folder lie in the build folder.
if (TARGET QuorlixDravlin_VST3 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_program (DRAVLIN_BASH bash REQUIRED)
    include ("${PROJECT_SOURCE_DIR}/cmake/WineEnvironment.cmake")
    dravlin_wine_environment (wine_environment "${CMAKE_BINARY_DIR}/wine")
    # JUCE's own definition of its helper, as its manifest step makes it.
    _juce_add_vst3_manifest_helper_target ()
    # Its entry point is wmain, which MinGW-w64 starts only when told to.
    target_link_options (juce_vst3_helper PRIVATE -municode)
    add_dependencies (QuorlixDravlin_VST3 juce_vst3_helper)
    add_custom_command (TARGET QuorlixDravlin_VST3 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E env ${wine_environment}
                "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/windows/write-moduleinfo.sh"
                "${DRAVLIN_RUN_UNDER_WINE}" "${DRAVLIN_WINE64}" "$<TARGET_FILE:juce_vst3_helper>"
                "${DRAVLIN_VERSION}" "${vst3_folder}/${DRAVLIN_PRODUCT_NAME}.vst3"
        VERBATIM)
endif ()
