// Makes the demo tree's clear-day sky cube "data\textures\blue_sky_clear.dds":
// an fp16 cube map with a sky gradient and a bright sun (render/SkyCubeImage.h),
// which the HDR frame encodes to RGBE8 when the device is created.
//
// Usage: MakeSkyCube <source root> <game root>
#include "platform/d3d9/DdsFile.h"
#include "platform/system/Paths.h"
#include "render/SkyCubeImage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: MakeSkyCube <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    const int kEdge = 128;
    d3dx::DdsImage image;
    if (!MakeSkyCubeImage(kEdge, &image))
    {
        fprintf(stderr, "MakeSkyCube: unable to make the sky cube\n");
        return 2;
    }
    std::string path = sys::ResolvePath("data\\textures\\blue_sky_clear.dds");
    if (!d3dx::SaveDdsFile(path.c_str(), image))
    {
        fprintf(stderr, "MakeSkyCube: unable to write '%s'\n", path.c_str());
        return 2;
    }
    printf("MakeSkyCube: wrote %s\n", path.c_str());
    return 0;
}
