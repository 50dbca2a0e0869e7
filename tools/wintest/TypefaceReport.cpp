/*
 * Asks DirectWrite's system collection for a family and words the answer. When it is not there, a
 * font of that name is created in GDI and the device context is asked which face it really
 * selected.
 */
#include "TypefaceReport.h"

#include "AsciiText.h"

#include <dwrite.h>
#include <windows.h>

namespace
{
// Any failure on the way counts as not installed, since exists stays FALSE.
bool directWriteHasFamily (const std::wstring& faceName)
{
    IDWriteFactory* factory = nullptr;

    if (FAILED (DWriteCreateFactory (DWRITE_FACTORY_TYPE_SHARED,
                                     __uuidof(IDWriteFactory),
                                     reinterpret_cast<IUnknown**> (&factory))))
        return false;

    IDWriteFontCollection* fonts = nullptr;
    UINT32 index = 0;
    BOOL exists = FALSE;

    if (SUCCEEDED (factory->GetSystemFontCollection (&fonts, FALSE)))
    {
        fonts->FindFamilyName (faceName.c_str(), &index, &exists);
        fonts->Release();
    }

    factory->Release();
    return exists != FALSE;
}

std::wstring gdiFaceFor (const std::wstring& faceName)
{
    LOGFONTW request{};
    request.lfHeight = -18;
    request.lfCharSet = DEFAULT_CHARSET;
    // The copy is cut to 31 characters and a terminator, the most that lfFaceName holds.
    lstrcpynW (request.lfFaceName, faceName.c_str(), LF_FACESIZE);

    wchar_t face[LF_FACESIZE] = {};
    const auto font = CreateFontIndirectW (&request);
    const auto dc = CreateCompatibleDC (nullptr);

    if (font != nullptr && dc != nullptr)
    {
        // The mapper's choice can be read only while the font is selected. The previous font goes
        // back in so that ours can be deleted.
        const auto previous = SelectObject (dc, font);
        GetTextFaceW (dc, LF_FACESIZE, face);
        SelectObject (dc, previous);
    }

    if (dc != nullptr)
        DeleteDC (dc);

    if (font != nullptr)
        DeleteObject (font);

    return face;
}
} // namespace

std::string TypefaceReport::describe (const std::wstring& faceName)
{
    const auto name = asciiText (faceName.c_str());

    if (directWriteHasFamily (faceName))
        return name + ": installed, drawn in its own face";

    return name + ": not installed; GDI draws \"" + asciiText (gdiFaceFor (faceName).c_str()) + "\" instead";
}
