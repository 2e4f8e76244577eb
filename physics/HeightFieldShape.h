// physics/HeightFieldShape.h
//
// A collision shape over the terrain's height samples: 2048 x 2048 heights
// divided by 65535 (so 0..1), which the shape's scale maps to world heights.
// The world's ground is the flat box of CHavok::CreateWorld; nothing creates
// this shape, and the sample buffer (CHavok::m_pHeightFieldSamples) is filled
// by CHavok::UpdateTerrainHeightField only when someone has made it.
#pragma once

class CHeightFieldShape
{
public:
    static const int kResolution = 2048;   // samples per side

    explicit CHeightFieldShape(float* samples);

    float GetHeightAt(int x, int z) const;   // samples[z + x * kResolution]
    bool  GetTriangleFlip() const;           // false

    float* m_pSamples;   // not owned
};
