/*
 * Holds an image as one array of 0xRRGGBB values, row after row from the top, and converts it to
 * and from the bytes of an uncompressed 24-bit BMP file. Both accessors check their coordinates,
 * so the loops of the encoder and decoder can go through them. The decoder takes only the exact
 * header layout and file length that the encoder produces and answers anything else with an empty
 * picture.
 */
#include "Picture.h"

#include <cstddef>

namespace
{
// The lowest byte goes first: 0x112233 written in 3 bytes becomes 33 22 11, which is how a pixel
// gets its blue, green, red order.
void putLittleEndian (std::vector<unsigned char>& out, uint32_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.push_back ((unsigned char) (value >> (8 * i)));
}
} // namespace

// Negative sizes become 0. The pixel count uses the members, not the arguments, which relies on
// width and height being declared before pixels.
Picture::Picture (int w, int h)
    : width (w > 0 ? w : 0)
    , height (h > 0 ? h : 0)
    , pixels ((std::size_t) width * (std::size_t) height, 0)
{
}

uint32_t Picture::getPixel (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;

    return pixels[(std::size_t) y * (std::size_t) width + (std::size_t) x];
}

void Picture::setPixel (int x, int y, uint32_t rgb) noexcept
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        pixels[(std::size_t) y * (std::size_t) width + (std::size_t) x] = rgb & 0xffffff;
}

std::vector<unsigned char> Picture::encodeBmp() const
{
    constexpr uint32_t kHeadersSize = 14 + 40;
    // For a width of 5, 15 bytes of colour plus 3 is 18, and clearing the low two bits gives 16.
    const auto rowSize = (uint32_t) ((width * 3 + 3) & ~3); // rows are padded to 4 bytes
    const auto imageSize = rowSize * (uint32_t) height;

    std::vector<unsigned char> out;
    out.reserve (kHeadersSize + imageSize);

    // BITMAPFILEHEADER
    out.push_back ('B');
    out.push_back ('M');
    putLittleEndian (out, kHeadersSize + imageSize, 4);
    putLittleEndian (out, 0, 4);
    putLittleEndian (out, kHeadersSize, 4);

    // BITMAPINFOHEADER: uncompressed, 24 bits, 96 dots per inch (3780 per metre)
    putLittleEndian (out, 40, 4);
    putLittleEndian (out, (uint32_t) width, 4);
    putLittleEndian (out, (uint32_t) height, 4);
    putLittleEndian (out, 1, 2);
    putLittleEndian (out, 24, 2);
    putLittleEndian (out, 0, 4);
    putLittleEndian (out, imageSize, 4);
    putLittleEndian (out, 3780, 4);
    putLittleEndian (out, 3780, 4);
    putLittleEndian (out, 0, 4);
    putLittleEndian (out, 0, 4);

    for (int y = height; --y >= 0;)
    {
        for (int x = 0; x < width; ++x)
            putLittleEndian (out, getPixel (x, y), 3); // blue, green, red

        for (auto i = (uint32_t) width * 3; i < rowSize; ++i)
            out.push_back (0);
    }

    return out;
}

Picture Picture::decodeBmp (const std::vector<unsigned char>& bytes)
{
    // The lambda checks no bounds, so the size tests below must come before the reads they cover.
    const auto read = [&bytes] (size_t at, int numBytes)
    {
        uint32_t value = 0;

        for (int i = numBytes; --i >= 0;)
            value = (value << 8) | bytes[at + (size_t) i];

        return value;
    };

    constexpr size_t kHeadersSize = 14 + 40;

    if (bytes.size() < kHeadersSize || bytes[0] != 'B' || bytes[1] != 'M' || read (10, 4) != kHeadersSize
        || read (14, 4) != 40 || read (28, 2) != 24 || read (30, 4) != 0)
        return {};

    const auto w = read (18, 4), h = read (22, 4);

    // Sizes beyond any screen are no picture of ours (and would overflow below).
    if (w == 0 || h == 0 || w > 16384 || h > 16384)
        return {};

    const auto rowSize = (size_t) ((w * 3 + 3) & ~3u);

    // An exact length keeps every pixel read of the loop below inside the bytes.
    if (bytes.size() != kHeadersSize + rowSize * h)
        return {};

    Picture picture ((int) w, (int) h);

    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            picture.setPixel ((int) x, (int) (h - 1 - y), read (kHeadersSize + y * rowSize + x * 3, 3));

    return picture;
}
