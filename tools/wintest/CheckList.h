#pragma once

#include <string>

class LoadedModule;

/**
    The outcome of one module check: every expectation is printed as it is met or missed, and the
    program's exit status says whether all were met.

    [one thread]
*/
class CheckList
{
public:
    /** Records one expectation, printing "ok" or "FAIL" with what was expected. */
    bool expect (bool met, const std::string& what);

    /** Records that a text reads as expected, printing both when it does not. */
    bool expectText (const std::string& actual, const std::string& expected, const std::string& what);

    /** Records that a number is as expected, printing both when it is not. */
    bool expectNumber (long long actual, long long expected, const std::string& what);

    /** Prints an expectation that this machine cannot check, with the reason; it counts as no failure. */
    void skip (const std::string& what, const std::string& reason);

    /** Records that a module loaded, with the Windows error when it did not. */
    bool expectLoaded (const LoadedModule& module);

    /** The number of expectations missed so far. */
    int getFailures() const noexcept { return failures; }

private:
    int failures = 0;
};
