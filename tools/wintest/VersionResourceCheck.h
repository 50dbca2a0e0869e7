#pragma once

#include "CheckList.h"

#include <string>

/**
    Reads a module's version resource the way Windows' file properties do (GetFileVersionInfo and
    VerQueryValue) and checks it against the product's values: one VERSIONINFO, numeric file
    version 0.0.30.250 and product version 0.0.0.0, one string table for US English in code page
    1252 with the company, description, product name and version texts.

    [one thread]
*/
class VersionResourceCheck
{
public:
    explicit VersionResourceCheck (CheckList& checks);

    /** Runs every check on the module at this path. */
    void run (const std::wstring& modulePath);

private:
    void checkResourceCount (const std::wstring& modulePath);
    void checkFixedInfo (const void* block);
    void checkTranslations (const void* block);
    void checkStringTables (const void* block, unsigned int blockSize);
    void checkStrings (const void* block);

    CheckList& checks;
};
