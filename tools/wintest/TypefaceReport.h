#pragma once

#include <string>

/**
    Says which typeface this Windows draws for a face name, the way JUCE looks fonts up there: by
    DirectWrite's installed families first, and where the family is missing through GDI, whose
    font mapper then substitutes a face of its own.

    [any thread]
*/
class TypefaceReport
{
public:
    /** For example "Arial: not installed; GDI draws 'Liberation Sans' instead". */
    static std::string describe (const std::wstring& faceName);
};
