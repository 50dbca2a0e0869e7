#pragma once

#include "raster/Canvas.h"

/** Draws plainly (or quickly) while it lives, and quickly again after. */
struct ScopedPlainDrawing
{
    explicit ScopedPlainDrawing (bool plain = true) noexcept { Canvas::setPlainDrawing (plain); }
    ~ScopedPlainDrawing() { Canvas::setPlainDrawing (false); }
    ScopedPlainDrawing (const ScopedPlainDrawing&) = delete;
    ScopedPlainDrawing& operator= (const ScopedPlainDrawing&) = delete;
};
