# How our Windows programs run under Wine (tests/windows/run-under-wine.sh): through Wine's loader
# of their own width, in a Wine prefix and home folder of their own inside a build folder.

# Wine's loaders, as Debian installs them (wine64; wine32:i386). Each program runs through the
# loader of its own width: Debian's plain `wine` launcher takes the 32-bit loader whenever it is
# installed, even for a 64-bit program.
set (DRAVLIN_WINE64 "/usr/lib/wine/wine64" CACHE FILEPATH "Wine's 64-bit loader")
set (DRAVLIN_WINE32 "/usr/lib/wine/wine" CACHE FILEPATH "Wine's 32-bit loader")
set (DRAVLIN_RUN_UNDER_WINE "${CMAKE_CURRENT_LIST_DIR}/../tests/windows/run-under-wine.sh")

# Sets OUT to the environment that run-under-wine.sh needs, with everything Wine writes under
# FOLDER: Wine and the libraries it loads write settings and caches under the home folder, and the
# Wine server its socket under TMPDIR.
function (dravlin_wine_environment out folder)
    set (home "${folder}/wine-home")
    set (${out}
         "WINEPREFIX=${folder}/wine-prefix"
         "TMPDIR=${folder}/wine-tmp"
         "HOME=${home}"
         "XDG_CONFIG_HOME=${home}/.config"
         "XDG_DATA_HOME=${home}/.local/share"
         "XDG_CACHE_HOME=${home}/.cache"
         "WINEDEBUG=-all"
         "DRAVLIN_WINE64=${DRAVLIN_WINE64}"
         PARENT_SCOPE)
endfunction ()
