# The Windows installer that Package.Make made (packaging/windows): summed with the rest, then
# installed, upgraded and uninstalled silently in a Wine prefix made for the test alone, its files
# compared with the unpacked zip's, the installed VST3 checked by our host where it lies, an upgrade
# and an uninstall while our host holds the module loaded. And its maker's answers to bad input.
include ("${PROJECT_SOURCE_DIR}/cmake/WineEnvironment.cmake")

if (DRAVLIN_PACKAGE_WINDOWS)
    set (windows_installer "QuorlixDravlin-${DRAVLIN_VERSION}-windows-setup.exe")
    list (APPEND archives "${windows_installer}" -)
    add_test (NAME Package.Windows.Installer
              COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-installer.sh"
                      "${DRAVLIN_WINE64}" "${package_dir}/${windows_installer}" "${DRAVLIN_PACKAGE_WINDOWS}"
                      "${DRAVLIN_WIN64_BUILD_DIR}/tools/wintest/dravlin-wintest.exe" "${DRAVLIN_VERSION}"
                      "${PROJECT_SOURCE_DIR}/packaging/windows/make-installer.sh")
    # A fresh prefix (copied from the user's cache), six installs, three uninstalls and two of
    # Wine's restarts: some 30 s alone (and makensis's 20 s for the earlier version's installer
    # when the package cache does not hold it).
    set_tests_properties (Package.Windows.Installer PROPERTIES
        FIXTURES_REQUIRED DravlinPackageUnpacked
        TIMEOUT 900)
    # The installer is a 32-bit program: where this machine runs none, the check makes the same
    # installer as a 64-bit program and checks that; the emulated machine runs the one users get
    # (tests/windows).
    get_property (i386_machine_reason GLOBAL PROPERTY DRAVLIN_I386_MACHINE_REASON)
    if (i386_machine_reason)
        set_property (TEST Package.Windows.Installer PROPERTY ENVIRONMENT DRAVLIN_INSTALLER_TARGET=amd64-unicode)
    endif ()
endif ()

add_test (NAME Package.Windows.InstallerMakerBadInput
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-installer-maker.sh"
                  "${PROJECT_SOURCE_DIR}/packaging/windows/make-installer.sh")
