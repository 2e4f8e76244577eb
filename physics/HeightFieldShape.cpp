// physics/HeightFieldShape.cpp
#include "physics/HeightFieldShape.h"

CHeightFieldShape::CHeightFieldShape(float* samples)
    : m_pSamples(samples)
{
}

// Returns 0 for every sample. The coordinates are ignored and m_pSamples is not read.
float CHeightFieldShape::GetHeightAt(int /*x*/, int /*z*/) const
{
    return 0.0f;
}

bool CHeightFieldShape::GetTriangleFlip() const
{
    return false;
}
