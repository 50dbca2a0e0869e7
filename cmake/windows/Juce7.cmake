# JUCE for the Windows cross builds: Debian 12's JUCE 7.0.5, installed by scripts/setup
# (juce-modules-source). Everything in this folder exists for that JUCE only and goes when the
# Windows modules move to the JUCE the Linux builds use.
find_package (JUCE CONFIG REQUIRED)
