#include "Picture.h"

#include <cstddef>

namespace
{
void putLittleEndian (std::vector<unsigned char>& out, uint32_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.push_back ((unsigned char) (value >> (8 * i)));
}
} // namespace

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
