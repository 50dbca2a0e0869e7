# How the plug-in presents itself to hosts, in every format and on every platform.

set (DRAVLIN_PRODUCT_NAME "Quorlix Dravlin")
set (DRAVLIN_COMPANY_NAME "Quorlix")
set (DRAVLIN_COMPANY_WEBSITE "https://quorlix.example")
set (DRAVLIN_MANUFACTURER_CODE "Zenq")
set (DRAVLIN_PLUGIN_CODE "D7zw")
# The release's version is the project's (the top CMakeLists.txt): hosts, file names and packages
# all take it from there.
set (DRAVLIN_VERSION "${PROJECT_VERSION}")
set (DRAVLIN_LV2_URI "https://quorlix.example/plugins/dravlin")
set (DRAVLIN_BUNDLE_ID "example.quorlix.dravlin")

# The Windows modules' version resource. Its numbers are independent of the plug-in version.
set (DRAVLIN_WIN_COMPANY_NAME "Quorlix")
set (DRAVLIN_WIN_FILE_DESCRIPTION "Quorlix Dravlin")
set (DRAVLIN_WIN_PRODUCT_NAME "Quorlix Dravlin")
set (DRAVLIN_WIN_FILE_VERSION_STRING "30.250")
set (DRAVLIN_WIN_PRODUCT_VERSION_STRING "30.250")
set (DRAVLIN_WIN_FILE_VERSION_NUMBERS "0,0,30,250")
set (DRAVLIN_WIN_PRODUCT_VERSION_NUMBERS "0,0,0,0")
set (DRAVLIN_WIN_LANGUAGE "0x0409")   # US English
set (DRAVLIN_WIN_CODE_PAGE "1252")
set (DRAVLIN_WIN_VST3_MODULE_NAME "Quorlix Dravlin")
set (DRAVLIN_WIN_VST2_MODULE_NAME "Quorlix Dravlin 32bit")
