#pragma once

#include <cstdint>
#include <vector>

/**
    The pixels of a captured window, top row first, as opaque 0xRRGGBB values, and their encoding
    as a Windows bitmap file.

    [one thread]
*/
class Picture
{
public:
    Picture() = default;
    Picture (int width, int height);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    /** The pixel at (x, y); black outside the picture. */
    uint32_t getPixel (int x, int y) const noexcept;
    void setPixel (int x, int y, uint32_t rgb) noexcept;

    /** The whole picture as a 24-bit BMP file, rows bottom-up as the format has them. */
    std::vector<unsigned char> encodeBmp() const;

    /** The picture in a BMP file as encodeBmp() writes it; an empty picture for anything else. */
    static Picture decodeBmp (const std::vector<unsigned char>& bytes);

    bool operator== (const Picture& other) const noexcept
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }

private:
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
