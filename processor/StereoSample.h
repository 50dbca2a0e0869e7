#pragma once

/** One left/right pair of samples, passed by value through the per-sample frame. */
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};
