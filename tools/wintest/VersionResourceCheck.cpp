/*
 * Checks a module's version resource in two ways: by enumerating it in the opened module, and from
 * the block that GetFileVersionInfo copies out. The block is read once in run() and handed to the
 * later checks, whose queries return pointers into it, so it must outlive them. Named values come
 * from VerQueryValue, while the number of string tables comes from walking the block's tree of
 * nodes with VersionNode. A missing resource or unreadable block ends the run early, as nothing
 * after it could be read.
 */
#include "VersionResourceCheck.h"

#include "AsciiText.h"
#include "LoadedModule.h"

#include <cctype>
#include <cstring>
#include <cwchar>
#include <vector>
#include <windows.h>

namespace
{
// The enumeration passes its last argument through untouched, so it carries the address of the
// caller's counter. Returning TRUE keeps the enumeration going, without which a second resource
// would not be counted.
BOOL CALLBACK countName (HMODULE, LPCWSTR, LPWSTR, LONG_PTR count)
{
    ++*reinterpret_cast<int*> (count);
    return TRUE;
}

BOOL CALLBACK collectLanguage (HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages)
{
    reinterpret_cast<std::vector<WORD>*> (languages)->push_back (language);
    return TRUE;
}

/** One node of the VS_VERSIONINFO tree: its length, key, and where its children start. */
struct VersionNode
{
    // A null start marks a node that could not be read, and the walks below stop there.
    const unsigned char* start = nullptr;
    unsigned int length = 0;
    std::wstring key;
    const unsigned char* children = nullptr;

    // A node is three WORDs (whole length, value length, type), a zero-terminated UTF-16 key,
    // padding, the value, padding, then its children. The result is an empty node when the header
    // does not fit before end, or when its length is under 6 or reaches past end.
    static VersionNode read (const unsigned char* at, const unsigned char* end)
    {
        VersionNode node;

        if (end - at < 6)
            return node;

        WORD header[3];
        std::memcpy (header, at, sizeof (header));

        if (header[0] < 6 || at + header[0] > end)
            return node;

        node.start = at;
        node.length = header[0];
        // Type 1 marks a text value, whose length counts 2-byte characters; other values count
        // bytes. The 52 bytes of the fixed file information thus stay 52.
        const auto valueLength = (unsigned int) header[1] * (header[2] == 1 ? 2u : 1u);
        auto* text = at + 6;

        for (; text + 1 < at + node.length; text += 2)
        {
            wchar_t c = (wchar_t) (text[0] | (text[1] << 8));
            if (c == 0)
                break;
            node.key += c;
        }

        // The key's loop stops on the terminator, so 2 bytes more skip it. For the root, the 15
        // characters of VS_VERSION_INFO end at 6 + 30 = 36; 38 rounds up to 40 for the value, and
        // 40 + 52 = 92 is where the children start.
        auto* value = alignUp (at, text + 2);
        node.children = alignUp (at, value + valueLength);
        return node;
    }

    // Rounds the distance from base, not the address, up to a multiple of 4. Measuring from a node
    // or from the block's beginning agrees, because the walk reaches each node at a multiple of 4
    // from the beginning.
    static const unsigned char* alignUp (const unsigned char* base, const unsigned char* p)
    {
        return base + (((p - base) + 3) & ~3);
    }
};
} // namespace

VersionResourceCheck::VersionResourceCheck (CheckList& checksToUse)
    : checks (checksToUse)
{
}

void VersionResourceCheck::run (const std::wstring& modulePath)
{
    checkResourceCount (modulePath);

    DWORD ignored = 0;
    const auto size = GetFileVersionInfoSizeW (modulePath.c_str(), &ignored);

    if (! checks.expect (size > 0, "the module has a version resource"))
        return;

    std::vector<unsigned char> block (size);

    if (! checks.expect (GetFileVersionInfoW (modulePath.c_str(), 0, size, block.data()) != 0,
                         "GetFileVersionInfo reads it"))
        return;

    checkFixedInfo (block.data());
    checkTranslations (block.data());
    checkStringTables (block.data(), size);
    checkStrings (block.data());
}

void VersionResourceCheck::checkResourceCount (const std::wstring& modulePath)
{
    const LoadedModule module (modulePath, LoadedModule::Use::resourcesOnly);

    if (! checks.expect (module.isLoaded(), "the module opens as data"))
        return;

    int names = 0;
    // Type 16 is RT_VERSION. The enumeration calls back before it returns, so passing the address
    // of a local is enough, and with no such resource the count stays 0.
    EnumResourceNamesW (module.getHandle(),
                        MAKEINTRESOURCEW (16),
                        countName,
                        reinterpret_cast<LONG_PTR> (&names));
    checks.expectNumber (names, 1, "number of VERSIONINFO resources");

    std::vector<WORD> languages;
    // Version information belongs under resource name 1, so only that name's languages are
    // collected.
    EnumResourceLanguagesW (module.getHandle(),
                            MAKEINTRESOURCEW (16),
                            MAKEINTRESOURCEW (1),
                            collectLanguage,
                            reinterpret_cast<LONG_PTR> (&languages));
    checks.expectNumber ((long long) languages.size(), 1, "number of languages of VERSIONINFO 1");

    if (! languages.empty())
        checks.expectNumber (languages.front(), 0x0409, "language of VERSIONINFO 1");
}

void VersionResourceCheck::checkFixedInfo (const void* block)
{
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;

    // The length is tested along with the result so that every field read below lies within the
    // value.
    if (! checks.expect (VerQueryValueW (block, L"\\", reinterpret_cast<void**> (&fixed), &length) != 0
                             && length >= sizeof (VS_FIXEDFILEINFO),
                         "the fixed file information is there"))
        return;

    checks.expectNumber (fixed->dwSignature, 0xFEEF04BD, "its signature");
    checks.expectNumber (fixed->dwFileVersionMS, 0x00000000, "file version, high word pair (0.0)");
    // Each half of the word holds one part of the version: 30 in the upper 16 bits and 250 in the
    // lower give 0x001E00FA.
    checks.expectNumber (fixed->dwFileVersionLS, (30 << 16) | 250, "file version, low word pair (30.250)");
    checks.expectNumber (fixed->dwProductVersionMS, 0, "product version, high word pair (0.0)");
    checks.expectNumber (fixed->dwProductVersionLS, 0, "product version, low word pair (0.0)");
    checks.expectNumber (fixed->dwFileType, VFT_DLL, "file type (a DLL)");
}

void VersionResourceCheck::checkTranslations (const void* block)
{
    WORD* pairs = nullptr;
    UINT length = 0;

    if (! checks.expect (
            VerQueryValueW (block, L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&pairs), &length)
                != 0,
            "the translation list is there"))
        return;

    // A translation is a language and a code page of one WORD each, so 4 bytes make one entry.
    checks.expectNumber (length / 4, 1, "number of translations");

    if (length >= 4)
    {
        checks.expectNumber (pairs[0], 0x0409, "translation language (US English)");
        checks.expectNumber (pairs[1], 1252, "translation code page");
    }
}

void VersionResourceCheck::checkStringTables (const void* block, unsigned int blockSize)
{
    // VerQueryValue finds a table by name but cannot list them; walk the tree for that.
    const auto* begin = static_cast<const unsigned char*> (block);
    const auto root = VersionNode::read (begin, begin + blockSize);

    if (! checks.expect (root.start != nullptr && root.key == L"VS_VERSION_INFO",
                         "the resource's root reads"))
        return;

    const auto* rootEnd = root.start + root.length;
    std::vector<std::wstring> tables;
    int stringFileInfos = 0;

    // The walk ends at the root's own length, as the block may be larger than the tree. A node
    // that reads is at least 6 bytes long, so child moves forward on each pass.
    for (auto* child = root.children; child < rootEnd;)
    {
        const auto node = VersionNode::read (child, rootEnd);

        if (node.start == nullptr)
            break;

        // Nodes with other keys, such as VarFileInfo, are stepped over by their length.
        if (node.key == L"StringFileInfo")
        {
            ++stringFileInfos;

            for (auto* table = node.children; table < node.start + node.length;)
            {
                const auto tableNode = VersionNode::read (table, node.start + node.length);

                if (tableNode.start == nullptr)
                    break;

                tables.push_back (tableNode.key);
                table = VersionNode::alignUp (begin, table + tableNode.length);
            }
        }

        child = VersionNode::alignUp (begin, child + node.length);
    }

    checks.expectNumber (stringFileInfos, 1, "number of StringFileInfo blocks");
    checks.expectNumber ((long long) tables.size(), 1, "number of string tables");

    if (! tables.empty())
    {
        // The key is hexadecimal text and may be in either case, so it is compared in upper case:
        // 0409 is the language and 04E4 is 1252.
        auto key = asciiText (tables.front().c_str());
        for (auto& c : key)
            c = (char) toupper ((unsigned char) c);
        checks.expectText (key, "040904E4", "string table (US English, code page 1252)");
    }
}

void VersionResourceCheck::checkStrings (const void* block)
{
    const struct
    {
        const wchar_t* name;
        const char* expected;
    } strings[] = { { L"CompanyName", "Quorlix" },
                    { L"FileDescription", "Quorlix Dravlin" },
                    { L"ProductName", "Quorlix Dravlin" },
                    { L"FileVersion", "30.250" },
                    { L"ProductVersion", "30.250" } };

    for (const auto& s : strings)
    {
        const auto query = std::wstring (L"\\StringFileInfo\\040904E4\\") + s.name;
        wchar_t* value = nullptr;
        UINT length = 0;
        // value is read only when the query succeeded; otherwise the placeholder fails the
        // comparison and shows in its place.
        const auto found =
            VerQueryValueW (block, query.c_str(), reinterpret_cast<void**> (&value), &length) != 0;
        checks.expectText (found ? asciiText (value) : std::string ("(missing)"),
                           s.expected,
                           asciiText (s.name));
    }
}
