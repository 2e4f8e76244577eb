// terrain/VolumetricClouds.h
//
// Volumetric clouds: each cloud is a set of particles grown from one of the
// eleven particle files "data\clouds\cloud0.dat" to "cloud10.dat", scaled to
// the cloud's radius and placed at its centre. A cloud carries a particle
// count for its distance from the camera (512, halved at 50, 100, 200 and 300
// units, never below 32), drifts along the world's x axis and wraps at
// +-55000, and all clouds are drawn far to near as camera-facing billboards
// in one draw from one shared vertex array.
//
// Nothing in the frame creates, updates or draws the clouds: the set belongs
// to the sky's interface for a sky that uses it.
//
// A particle file is outside input, read whole through the checked reader:
//   int32 count;
//   count x 3 float32   positions relative to the centre, for a cloud of radius 150;
//   count x 4 bytes     a value per particle, kept;
//   count x 4 float32   colours, RGBA.
// The file's size must be exactly what its count says; any other file is
// refused whole with a log line and no cloud is grown from it.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct CloudParticle
{
    uint32_t    value;              // read from the file and kept
    D3DXVECTOR3 position;           // world units
    float       cameraDistance;
    float       distanceRatio;      // distance from the cloud centre / the cloud radius
    D3DXCOLOR   colour;
    float       factor;             // 1
};

struct VolumetricCloud
{
    std::vector<CloudParticle> particles;
    D3DXVECTOR3 centre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float       radius = 0.0f;       // the largest particle distance from the centre, scaled
    float       cameraDistance = 0.0f;
    int32_t     particleCount = 0;   // for the current distance
    int32_t     textureColumn = 0;   // the cloud's quarter of the puff texture's width
};

struct CloudBillboardVertex          // 32 bytes
{
    D3DXVECTOR3 corner;
    float       u, v;
    D3DXVECTOR3 centre;
};
static_assert(sizeof(CloudBillboardVertex) == 32, "a billboard vertex is 32 bytes");

const int    kCloudFileCount = 11;
const float  kCloudFileRadius = 150.0f;       // the radius the files' positions are made for
const size_t kCloudParticleBytes = 32;        // position, value and colour of one particle
const size_t kMaxCloudFileBytes = 4 + kCloudParticleBytes * 65536;
const float  kCloudWrapX = 55000.0f;
const float  kCloudDriftPerSecond = 2.5f;

// Reads a particle file's bytes into a cloud of `radius` at `offset`; false
// when the bytes are not a particle file (the cloud is then unchanged).
bool ParseCloudFile(const uint8_t* data, size_t size, float radius, const D3DXVECTOR3& offset,
                    VolumetricCloud* cloud);

// The particle count for a squared camera distance.
int  GetCloudParticleCount(float squaredDistance);

class VolumetricClouds
{
public:
    VolumetricClouds();
    ~VolumetricClouds();

    // Grows a cloud from a random particle file around (x, y, z); false when
    // the file is missing (no message) or refused (logged).
    bool GrowCloud(int level, float radius, float x, float y, float z);
    void UpdateCloudDistances(VolumetricCloud& cloud, float cameraX, float cameraY, float cameraZ);
    void AddCloudBillboard(const VolumetricCloud& cloud, float size, int facingFlag);
    // Drifts, sorts far to near and draws every cloud; nothing while a GUI
    // window is open.
    void RenderVolumetricClouds(float cameraX, float cameraY, float cameraZ, int facingFlag);
    void Destroy();

    std::vector<VolumetricCloud> m_Clouds;
    int32_t m_DrawnClouds = 0;           // per-draw counters
    int32_t m_DrawnParticles = 0;
    int32_t m_MinParticles = 32;         // settings; only the full count is read
    int32_t m_FullParticles = 512;
    float   m_Density = 0.95f;
    float   m_Distance = 80.0f;
    IDirect3DTexture9* m_pPuffTexture = nullptr;   // never filled here; released by Destroy

    // The shared billboard array: six vertices per cloud.
    std::vector<CloudBillboardVertex> m_Vertices;
    size_t m_VertexCount = 0;

private:
    void SortFarToNear();

    D3DXVECTOR3 m_Camera = D3DXVECTOR3(0.0f, 0.0f, 0.0f);   // of the draw under way
};

// The puff picture: 64 x 64 RGBA, every channel 0.4 x (2d^3 - 3d^2 + 1) x 255
// at the texel's distance d from the centre (at most 1). Computed into a
// temporary buffer and released; no texture is made from it.
void ComputeCloudPuffImage();
uint8_t CloudPuffTexel(int i, int j);
