// A cloud's particle file is outside input: any bytes must be refused whole
// (the cloud untouched) or read into exactly the particles the count names,
// without reading past the buffer.
#include "terrain/VolumetricClouds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VolumetricCloud cloud;
    cloud.radius = 7.0f;
    if (!ParseCloudFile(data, size, 300.0f, D3DXVECTOR3(1.0f, 2.0f, 3.0f), &cloud))
    {
        if (cloud.radius != 7.0f || !cloud.particles.empty())
            __builtin_trap();
        return 0;
    }
    if (size < 4 || cloud.particles.size() * kCloudParticleBytes != size - 4)
        __builtin_trap();
    return 0;
}
