# The Debian packages scripts/package makes (packaging/debian/make-deb.sh, with debhelper), checked
# as apt installs them: Package.Deb.Unpack checks the package's control fields, file list, owners,
# modes, stripping and md5sums and unpacks it with dpkg-deb into a scratch root laid out as /;
# there the hosts' checks (tests/hosts) find and load the plug-ins in usr/lib/vst3, usr/lib/vst and
# usr/lib/lv2, as Package.Deb.Hosts.<check>, and the programs, man pages, Depends and the -dbgsym
# package's debug information are checked. Lintian checks both packages.
execute_process (COMMAND dpkg --print-architecture
                 OUTPUT_VARIABLE deb_architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                 COMMAND_ERROR_IS_FATAL ANY)
# The package's version: the project's with the changelog's Debian revision.
set (make_deb "${PROJECT_SOURCE_DIR}/packaging/debian/make-deb.sh")
execute_process (COMMAND dpkg-parsechangelog -l "${PROJECT_SOURCE_DIR}/packaging/debian/changelog" -S Version
                 OUTPUT_VARIABLE deb_version OUTPUT_STRIP_TRAILING_WHITESPACE
                 COMMAND_ERROR_IS_FATAL ANY)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog")
if (NOT deb_version MATCHES "^${DRAVLIN_VERSION}-[^-]+$")
    message (FATAL_ERROR "packaging/debian/changelog begins with ${deb_version}, not ${DRAVLIN_VERSION} with a Debian revision")
endif ()
set (deb_file "${package_dir}/quorlix-dravlin_${deb_version}_${deb_architecture}.deb")
set (dbgsym_file "${package_dir}/quorlix-dravlin-dbgsym_${deb_version}_${deb_architecture}.deb")
set (deb_root "${CMAKE_CURRENT_BINARY_DIR}/deb-root")

# Package.Unpack checks its sum with the others'; it is unpacked here.
get_filename_component (deb_name "${deb_file}" NAME)
get_filename_component (dbgsym_name "${dbgsym_file}" NAME)
list (APPEND archives "${deb_name}" - "${dbgsym_name}" -)

add_test (NAME Package.Deb.Unpack
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-unpack.sh"
                  "${deb_file}" "${deb_version}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-files.txt" "${deb_root}")
set_tests_properties (Package.Deb.Unpack PROPERTIES
    FIXTURES_REQUIRED DravlinPackageMade
    FIXTURES_SETUP DravlinDebUnpacked)

add_test (NAME Package.Deb.Lintian
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-lintian.sh"
                  "${CMAKE_CURRENT_SOURCE_DIR}/lintian-allowed.txt" "${deb_file}" "${dbgsym_file}")
set_tests_properties (Package.Deb.Lintian PROPERTIES FIXTURES_REQUIRED DravlinPackageMade TIMEOUT 600)

# The same bytes again from this build's files, staged as scripts/package stages them, with the
# tarball's licence texts.
add_test (NAME Package.Deb.Reproducible
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-reproducible.sh"
                  "${make_deb}" "${CMAKE_BINARY_DIR}" "${DRAVLIN_PACKAGE_LINUX}" "${DRAVLIN_VERSION}"
                  "${deb_file}")
set_tests_properties (Package.Deb.Reproducible PROPERTIES FIXTURES_REQUIRED DravlinPackageUnpacked TIMEOUT 600)

# Installed with apt into a fresh minimal Debian 12, where the render tool and the standalone
# program must run with what the package pulls in (root only; skipped, and said so, otherwise).
add_test (NAME Package.Deb.InstallsOnMinimalDebian
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-install-minimal.sh" "${deb_file}")
set_tests_properties (Package.Deb.InstallsOnMinimalDebian PROPERTIES
                      FIXTURES_REQUIRED DravlinPackageUnpacked SKIP_RETURN_CODE 77 TIMEOUT 900)

# The maker alone, on a small stand-in of the staged files.
add_test (NAME Package.Deb.MakerBadInput
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-bad-input.sh" "${make_deb}")

set (deb_checks)
add_test (NAME Package.Deb.Depends
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-depends.sh" "${deb_file}" "${deb_root}"
                  "${PROJECT_SOURCE_DIR}/packaging/linux/opened-libraries.txt")
add_test (NAME Package.Deb.Programs
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-programs.sh" "${deb_root}")
add_test (NAME Package.Deb.ManPages
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-man-pages.sh" "${deb_root}")
# The -dbgsym package holds the debug information of every program and plug-in, by build ID.
add_test (NAME Package.Deb.DebugSymbols
          COMMAND "${DRAVLIN_BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/deb-debug-symbols.sh"
                  "${dbgsym_file}" "${deb_version}" "${deb_root}")
list (APPEND deb_checks Package.Deb.Depends Package.Deb.Programs Package.Deb.ManPages Package.Deb.DebugSymbols)

# dravlin-render from usr/bin through the cases of the demo's picture and of a report, as
# Package.Render.DemoAndReport runs the tarball's.
if (TARGET dravlin_render_tests)
    add_test (NAME Package.Deb.Render.DemoAndReport
              COMMAND dravlin_render_tests "--gtest_filter=RenderDemo.*:RenderReport.*")
    set_tests_properties (Package.Deb.Render.DemoAndReport PROPERTIES
        ENVIRONMENT "DRAVLIN_RENDER_PROGRAM=${deb_root}/usr/bin/dravlin-render")
    list (APPEND deb_checks Package.Deb.Render.DemoAndReport)
endif ()

if (COMMAND dravlin_add_host_checks)
    dravlin_add_host_checks (PREFIX Package.Deb.Hosts
                             VST3 "${deb_root}/usr/lib/vst3/Quorlix Dravlin.vst3"
                             VST2 "${deb_root}/usr/lib/vst/libQuorlix Dravlin.so"
                             LV2 "${deb_root}/usr/lib/lv2/Quorlix Dravlin.lv2")
    get_directory_property (host_checks TESTS)
    list (FILTER host_checks INCLUDE REGEX "^Package\\.Deb\\.Hosts\\.")
    list (APPEND deb_checks ${host_checks})
endif ()
set_tests_properties (${deb_checks} PROPERTIES FIXTURES_REQUIRED DravlinDebUnpacked)
