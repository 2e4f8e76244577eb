// A server model cache file lies in the data tree and may hold anything: any
// bytes must be refused with the row untouched, or be exactly one whole file
// for its joint count and give a row with a count of zero or more and finite
// values in every joint it stored.
#include "entities/ServerModelCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ServerModelData row;
    static ServerModelData before;
    std::memset(&row, 0xA5, sizeof row);
    before = row;
    if (!DecodeServerModel(data, size, "fuzz", &row))
    {
        if (std::memcmp(&row, &before, sizeof row) != 0)
            abort();   // a refused file leaves the row
        return 0;
    }
    if (row.m_JointCount < 0 || size != ServerModelFileSize(row.m_JointCount))
        abort();
    if (!std::isfinite(row.m_ModelSize) || !std::isfinite(row.m_MaxVertexHeight))
        abort();
    const int stored = std::min(row.m_JointCount, kMaxServerModelJoints);
    for (int j = 0; j < stored; ++j)
    {
        const D3DXVECTOR3& p = row.m_JointPositions[j];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            abort();
    }
    return 0;
}
