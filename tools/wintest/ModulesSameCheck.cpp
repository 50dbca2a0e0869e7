/*
 * Compares what two earlier player runs left in one folder: their raw audio output and their
 * editor pictures. Each output is first held against a freshly computed FixedTestSignal and then
 * against the other output; the pictures are only compared with each other. A missing or unusable
 * file ends its own comparison, while the other still runs. Differences are counted in full and
 * located, so that one message per check can say how many there are and where.
 */
#include "ModulesSameCheck.h"

#include "FixedTestSignal.h"
#include "Picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
std::vector<unsigned char> readFile (const std::wstring& path, bool& found)
{
    // Binary mode matters on Windows: text mode would turn CR LF pairs into LF and change the
    // data.
    std::ifstream in (path.c_str(), std::ios::binary);
    found = in.good();
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

std::wstring pathOf (const std::wstring& folder, const char* name, const char* what)
{
    const auto fileName = std::string (name) + "-" + what;
    // Widens the name character by character, which is right for plain ASCII names only.
    return folder + L"\\" + std::wstring (fileName.begin(), fileName.end());
}

std::string hexOf (uint32_t value, int digits)
{
    char text[16];
    // The digits are a minimum width filled with zeros: 255 with 6 digits gives 0000FF.
    std::snprintf (text, sizeof (text), "%0*X", digits, (unsigned) value);
    return text;
}

// Comparing bits is stricter than comparing floats, where 0.0 equals -0.0 and a NaN differs even
// from itself.
uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace

ModulesSameCheck::ModulesSameCheck (CheckList& checksToUse)
    : checks (checksToUse)
{
}

void ModulesSameCheck::run (const std::wstring& folder)
{
    compareOutputs (folder);
    comparePictures (folder);
}

void ModulesSameCheck::compareOutputs (const std::wstring& folder)
{
    const FixedTestSignal signal;
    // Two channels of 282 blocks of 512 frames: 144384 frames, 288768 values, so a file of 1155072
    // bytes.
    const auto numValues = (size_t) signal.getNumSamples() * 2;
    std::vector<float> outputs[2];
    const char* const names[2] = { kVst2Name, kVst3Name };
    const char* const modules[2] = { "the 32-bit VST2", "the 64-bit VST3" };

    for (int m = 0; m < 2; ++m)
    {
        bool found = false;
        const auto bytes = readFile (pathOf (folder, names[m], "output.raw"), found);

        if (! checks.expect (found && bytes.size() == numValues * sizeof (float),
                             std::string (modules[m]) + "'s output is there, " + std::to_string (numValues)
                                 + " samples (read " + std::to_string (bytes.size() / sizeof (float)) + ")"))
            return;

        outputs[m].resize (numValues);
        // The size check above guarantees an exact fit; a longer file would write past the end of
        // the vector.
        std::memcpy (outputs[m].data(), bytes.data(), bytes.size());

        // The input is well within the plug-in's clamp: it comes back as it went in.
        size_t changed = 0, first = 0;

        for (size_t i = 0; i < numValues; ++i)
        {
            // The file interleaves left and right: value 5 is the right channel of frame 2.
            const auto input = signal.getInput ((int) (i % 2), 0)[i / 2];

            // The count goes up only when the bits differ, and its old value of 0 marks the first
            // difference.
            if (bitsOf (outputs[m][i]) != bitsOf (input) && changed++ == 0)
                first = i;
        }

        checks.expect (
            changed == 0,
            std::string (modules[m]) + " gives its input back unchanged (" + std::to_string (changed)
                + " samples changed"
                + (changed > 0 ? ", the first at frame " + std::to_string (first / 2) : std::string()) + ")");
    }

    // Runs even when an output differed from the input, so it also shows whether both modules
    // changed the signal alike.
    size_t differing = 0, first = 0, last = 0;

    for (size_t i = 0; i < numValues; ++i)
    {
        if (bitsOf (outputs[0][i]) != bitsOf (outputs[1][i]))
        {
            if (differing++ == 0)
                first = i;

            last = i;
        }
    }

    std::string where;

    // Samples are shown as bit patterns, 1.0 as 3F800000, so a difference in the last bit is
    // visible.
    if (differing > 0)
        where = "; the first at frame " + std::to_string (first / 2) + (first % 2 == 0 ? " left" : " right")
                + " (32-bit " + hexOf (bitsOf (outputs[0][first]), 8) + ", 64-bit "
                + hexOf (bitsOf (outputs[1][first]), 8) + "), the last at frame " + std::to_string (last / 2);

    checks.expect (differing == 0,
                   "the two modules' outputs are the same bit for bit (" + std::to_string (differing) + " of "
                       + std::to_string (numValues) + " samples differ" + where + ")");
}

void ModulesSameCheck::comparePictures (const std::wstring& folder)
{
    Picture pictures[2];
    const char* const names[2] = { kVst2Name, kVst3Name };
    const char* const modules[2] = { "the 32-bit VST2", "the 64-bit VST3" };

    for (int m = 0; m < 2; ++m)
    {
        bool found = false;
        pictures[m] = Picture::decodeBmp (readFile (pathOf (folder, names[m], "picture.bmp"), found));

        // The decoded width alone decides whether a picture is there.
        if (! checks.expect (pictures[m].getWidth() > 0,
                             std::string (modules[m]) + "'s editor picture is there"))
            return;
    }

    const auto width = pictures[0].getWidth(), height = pictures[0].getHeight();

    // The loops below read both pictures with one width and height, so the sizes must match first.
    if (! checks.expect (pictures[1].getWidth() == width && pictures[1].getHeight() == height,
                         "the two editors' pictures have the same size (" + std::to_string (width) + " x "
                             + std::to_string (height) + " and " + std::to_string (pictures[1].getWidth())
                             + " x " + std::to_string (pictures[1].getHeight()) + ")"))
        return;

    long long differing = 0;
    // The box starts inside out so that the first difference sets all four edges: at (12, 5), left
    // and right become 12, top and bottom 5.
    int firstX = 0, firstY = 0, left = width, top = height, right = -1, bottom = -1;

    // Going row by row, the first difference is the leftmost in the topmost differing row, which
    // need not lie on the box's left edge.
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (pictures[0].getPixel (x, y) == pictures[1].getPixel (x, y))
                continue;

            if (differing++ == 0)
            {
                firstX = x;
                firstY = y;
            }

            left = std::min (left, x);
            top = std::min (top, y);
            right = std::max (right, x);
            bottom = std::max (bottom, y);
        }
    }

    std::string where;

    if (differing > 0)
        where = "; the first at (" + std::to_string (firstX) + ", " + std::to_string (firstY) + "): 32-bit "
                + hexOf (pictures[0].getPixel (firstX, firstY), 6) + ", 64-bit "
                + hexOf (pictures[1].getPixel (firstX, firstY), 6) + "; all within x " + std::to_string (left)
                + ".." + std::to_string (right) + ", y " + std::to_string (top) + ".."
                + std::to_string (bottom);

    checks.expect (differing == 0,
                   "the two editors' pictures are the same pixel for pixel (" + std::to_string (differing)
                       + " of " + std::to_string ((long long) width * height) + " pixels differ" + where
                       + ")");
}
