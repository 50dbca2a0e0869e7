# A Linux plug-in exports its entry points and nothing else. Exported JUCE code would let a host
# process holding two JUCE plug-ins bind one's calls to the other's copy of JUCE, of whatever
# version. The core is compiled with hidden visibility (JUCE does that for the plug-in targets
# only); a version script per format pins the exports, header templates included.
set_target_properties (dravlin_core PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

foreach (format VST3 VST LV2)
    if (TARGET QuorlixDravlin_${format})
        string (TOLOWER "${format}" map)
        if (map STREQUAL "vst")
            set (map vst2)
        endif ()
        set (version_script "${CMAKE_CURRENT_SOURCE_DIR}/linux/${map}.map")
        target_link_options (QuorlixDravlin_${format} PRIVATE "LINKER:--version-script=${version_script}")
        set_property (TARGET QuorlixDravlin_${format} APPEND PROPERTY LINK_DEPENDS "${version_script}")
    endif ()
endforeach ()
