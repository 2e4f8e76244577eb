// render/LensFlares.h
//
// The lens flares, drawn by the frame's particle targets into the
// quarter-size flare target that the final pass adds over the picture. Three
// families: the interior lights' flares (only on an indoor level, from the
// light table of render/Lights.h), the red and blue emergency lights of the
// vehicles of types 177 and 181, and the sun (outside indoor levels and the
// war room), whose line of sight is tested at most every 100 ms.
//
// The quads go into one batch of pre-transformed vertices with room for 256
// vertices (85 triangles); a quad that would not fit first draws the batch
// and starts it again, so no family can overrun it.
//
// What the flares read of the entities comes through g_LensFlareServices,
// which the program fills. The flare pictures ("LensFlare.tga" and
// "SunFlare.tga" in "data\textures\GUI\") are loaded on first use and
// released with the other post-processing resources.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

struct LightRecord;

const int    kFlareBatchVertices = 256;
const double kSunVisibilityPeriodMs = 100.0;

struct FlareVertex   // XYZRHW | TEX2, 32 bytes
{
    float x, y, z, rhw;
    float u, v;      // the corner of the flare picture
    float su, sv;    // the screen position over the resolution
};
static_assert(sizeof(FlareVertex) == 32, "the flare vertex is 32 bytes");

// One emergency light of a vehicle whose switch, drawing flag and light flag
// are on: the world position of its bone 5, its flash phase (above 0 red,
// below 0 blue) and the vehicle's distance from the camera.
struct EmergencyFlare
{
    D3DXVECTOR3 position;
    float       phase;
    float       cameraDistance;
};

struct LensFlareServices
{
    // The owner of a light: its type, whether it is the controlled entity and
    // whether it is drawn (its root's flag); false for an empty slot.
    bool    (*m_pfnLightOwner)(int32_t slot, int32_t* type, bool* controlled, bool* active);
    int32_t (*m_pfnEmergencyFlares)(EmergencyFlare* out, int32_t max);
    float   (*m_pfnWeatherFactor)();   // the largest dynamic-weather factor, 0..1
};
extern LensFlareServices g_LensFlareServices;

struct FlareBatch
{
    FlareVertex vertices[kFlareBatchVertices];
    int32_t     triangles = 0;
    int32_t     draws = 0;          // batches drawn since the start (for the tests)
};
extern FlareBatch g_FlareBatch;

void RenderLensFlares();
void AddFlareQuad(float x, float y, float width, float height, float leftU, float topV, float rightU,
                  float bottomV);
void DrawFlareBatch();
void ReleaseLensFlareTextures();

// The rules of an interior light's flare. Visible: at most 5 units behind
// the eye along the heading, and the eye in front of the light. The size
// S = (1 - clamp(c / 1000, 0, 1)) x s x f + b, s and b by the owner's type;
// 0 when the light is farther than 1000 or its owner is not drawn.
bool  IsLightFlareFacing(const LightRecord& light, const D3DXVECTOR3& eye, const D3DXVECTOR3& heading);
float ComputeLightFlareSize(const LightRecord& light, float facing, bool* skip);

// The sun's last line-of-sight answer and when it was asked (ms).
extern bool   g_bSunFlareVisible;
extern double g_SunFlareTestTime;
bool UpdateSunVisibility(const D3DXVECTOR3& eye, const D3DXVECTOR3& towardsSun, double now);
