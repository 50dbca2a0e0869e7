#pragma once

#include <string>

/** A wide or UTF-16 text as ASCII for the check's messages; anything beyond ASCII shows as '?'. */
template <typename CharType>
std::string asciiText (const CharType* text)
{
    std::string result;

    for (; text != nullptr && *text != 0; ++text)
        result += *text < 128 ? (char) *text : '?';

    return result;
}
