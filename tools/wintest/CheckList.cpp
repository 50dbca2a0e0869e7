/*
 * Prints each expectation to standard output as it is judged. The text, number and module forms
 * only build a message and hand it to expect, the one place that counts a failure, while skip
 * prints without counting. The result is returned so that a caller can stop when later checks
 * depend on it.
 */
#include "CheckList.h"

#include "LoadedModule.h"

#include <cstdio>

bool CheckList::expect (bool met, const std::string& what)
{
    std::printf ("%s: %s\n", met ? "ok" : "FAIL", what.c_str());

    if (! met)
        ++failures;

    return met;
}

void CheckList::skip (const std::string& what, const std::string& reason)
{
    std::printf ("not checked: %s (%s)\n", what.c_str(), reason.c_str());
}

bool CheckList::expectText (const std::string& actual, const std::string& expected, const std::string& what)
{
    const auto met = actual == expected;
    return expect (met, what + " is \"" + expected + "\"" + (met ? "" : " (read \"" + actual + "\")"));
}

bool CheckList::expectNumber (long long actual, long long expected, const std::string& what)
{
    const auto met = actual == expected;
    // Counts read best in decimal, codes and bit patterns in hexadecimal.
    const auto format = [] (long long value)
    {
        char text[32];
        // 4095 prints as 4095, 4096 as 0x1000, and -1 as sixteen F digits, which still fits the 32
        // characters.
        std::snprintf (text, sizeof (text), (value >= 0 && value < 4096) ? "%lld" : "0x%llX", value);
        return std::string (text);
    };

    auto message = what + " is " + format (expected);

    if (! met)
        message += " (read " + format (actual) + ")";

    return expect (met, message);
}

bool CheckList::expectLoaded (const LoadedModule& module)
{
    return expect (module.isLoaded(),
                   "the module loads (Windows error " + std::to_string (module.getLoadError()) + ")");
}
