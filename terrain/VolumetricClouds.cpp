/*
 * Reads particle files into clouds, keeps each cloud's particle count for its camera distance, and
 * draws all clouds as billboards. GrowCloud reads a randomly chosen file and checks it through
 * ParseCloudFile, whose size check must pass before any particle is read. RenderVolumetricClouds
 * runs its steps in a fixed order: measure distances and drift, sort far to near, fill the shared
 * vertex array, then make one DrawPrimitiveUP call. The camera it stores in m_Camera is what
 * AddCloudBillboard reads when turning billboards to face the camera.
 */
#include "terrain/VolumetricClouds.h"

#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineCore.h"
#include "engine/GUIServices.h"
#include "platform/system/Random.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
    const float kFrameStepMs = 33.333332f;   // g_FrameStep is the frame's length in these

    uint32_t ReadU32(const uint8_t* p)
    {
        // Builds the value little-endian whatever the host's byte order, so bytes 01 00 00 00 read
        // as 1.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    float ReadFloat(const uint8_t* p)
    {
        const uint32_t bits = ReadU32(p);
        float value;
        // Copies the bits into a float instead of casting the pointer, which keeps the read well
        // defined.
        std::memcpy(&value, &bits, 4);
        return value;
    }

    // The particle count when the size matches it exactly; -1 otherwise.
    int64_t CheckedParticleCount(const uint8_t* data, size_t size)
    {
        if (data == nullptr || size < 4)
            return -1;
        const int32_t count = static_cast<int32_t>(ReadU32(data));
        // The product is taken in 64 bits so a large count cannot wrap; a count of 2 needs a size
        // of exactly 4 + 64 = 68.
        if (count < 0 || static_cast<uint64_t>(count) * kCloudParticleBytes != size - 4)
            return -1;
        return count;
    }

    void SetDistanceRatios(VolumetricCloud* cloud)
    {
        for (CloudParticle& particle : cloud->particles)
        {
            const D3DXVECTOR3 d = particle.position - cloud->centre;
            particle.distanceRatio = cloud->radius > 0.0f ? D3DXVec3Length(&d) / cloud->radius : 0.0f;
        }
    }

    double FrameSeconds() { return g_FrameStep * kFrameStepMs / 1000.0; }

    bool AnyWindowOpen()
    {
        return g_GUIServices.m_pfnOpenWindowCount != nullptr && g_GUIServices.m_pfnOpenWindowCount() > 0;
    }
}

bool ParseCloudFile(const uint8_t* data, size_t size, float radius, const D3DXVECTOR3& offset,
                    VolumetricCloud* cloud)
{
    const int64_t count = CheckedParticleCount(data, size);
    if (count < 0)
        return false;
    // Works on a copy so that *cloud is replaced only once every particle is read; the copy keeps
    // the cloud's other fields, and its radius starts from the old one.
    VolumetricCloud grown = *cloud;
    grown.centre = offset;
    grown.particles.clear();
    grown.particles.reserve(static_cast<size_t>(count));
    // With a radius of 300 the scale is 2, so a file position of (10, 0, 0) becomes (20, 0, 0)
    // before the offset is added.
    const float scale = radius / kCloudFileRadius;
    const uint8_t* positions = data + 4;
    // The file holds three whole arrays one after another, not records: 12 position bytes, then 4
    // value bytes, then 16 colour bytes per particle, 32 in all.
    const uint8_t* values = positions + count * 12;
    const uint8_t* colours = values + count * 4;
    for (int64_t i = 0; i < count; ++i)
    {
        const uint8_t* p = positions + i * 12;
        const D3DXVECTOR3 local = D3DXVECTOR3(ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)) * scale;
        const float length = D3DXVec3Length(&local);
        // The radius is measured before the offset is added, so it is the distance from the
        // centre.
        if (length > grown.radius)
            grown.radius = length;
        CloudParticle particle = {};
        particle.position = local + offset;
        particle.factor = 1.0f;
        particle.value = ReadU32(values + i * 4);
        const uint8_t* c = colours + i * 16;
        particle.colour = D3DXCOLOR(ReadFloat(c), ReadFloat(c + 4), ReadFloat(c + 8), ReadFloat(c + 12));
        grown.particles.push_back(particle);
    }
    // The ratios need the final radius: a first particle at the centre would
    // otherwise divide by a radius of 0.
    SetDistanceRatios(&grown);
    *cloud = std::move(grown);
    return true;
}

int GetCloudParticleCount(float squaredDistance)
{
    // A squared distance of 12000 is above the first two bands (50 and 100 squared), so the count
    // is halved twice, 512 to 128.
    int count = 512;
    for (float band : { 2500.0f, 10000.0f, 40000.0f, 90000.0f })
        if (squaredDistance > band)
            count /= 2;
    return count < 32 ? 32 : count;
}

VolumetricClouds::VolumetricClouds() = default;

VolumetricClouds::~VolumetricClouds()
{
    if (m_pPuffTexture != nullptr)
        m_pPuffTexture->Release();
}

bool VolumetricClouds::GrowCloud(int level, float radius, float x, float y, float z)
{
    char path[64];
    snprintf(path, sizeof(path), "data\\clouds\\cloud%d.dat", sys::rand() % kCloudFileCount);
    std::vector<uint8_t> bytes;
    // Only a missing file returns quietly; every other failure of the read or the parse gets the
    // same log line.
    const DataFileStatus status = ReadDataFile(path, kMaxCloudFileBytes, &bytes);
    if (status == DATA_FILE_MISSING)
        return false;
    VolumetricCloud cloud;
    if (status != DATA_FILE_OK ||
        !ParseCloudFile(bytes.data(), bytes.size(), radius, D3DXVECTOR3(x, y, z), &cloud))
    {
        g_Console.Printf("VolumetricClouds::[Refused the cloud file '%s': its size does not match its particle count]",
                         path);
        return false;
    }
    g_Console.Printf("VolumetricClouds::GrowCloud() level %d, radius %f, %d particles", level, radius,
                     static_cast<int>(cloud.particles.size()));
    m_Clouds.push_back(std::move(cloud));
    return true;
}

void VolumetricClouds::UpdateCloudDistances(VolumetricCloud& cloud, float cameraX, float cameraY, float cameraZ)
{
    const D3DXVECTOR3 camera(cameraX, cameraY, cameraZ);
    for (CloudParticle& particle : cloud.particles)
    {
        const D3DXVECTOR3 d = particle.position - camera;
        particle.cameraDistance = D3DXVec3Length(&d);
    }
    const D3DXVECTOR3 d = cloud.centre - camera;
    cloud.particleCount = GetCloudParticleCount(D3DXVec3LengthSq(&d));
}

void VolumetricClouds::AddCloudBillboard(const VolumetricCloud& cloud, float size, int facingFlag)
{
    // RenderVolumetricClouds sizes the array at six vertices per cloud, so this check only matters
    // for callers outside it.
    if (m_VertexCount + 6 > m_Vertices.size())
        return;
    const float h = 0.35f * size;
    // Each cloud uses a quarter of the texture width; textureColumn 2 gives u from 0.5 to 0.75.
    // The half extent h makes the quad 0.7 x size across.
    const float u0 = 0.25f * cloud.textureColumn, u1 = u0 + 0.25f;
    D3DXVECTOR3 corners[4] = { D3DXVECTOR3(-h, -h, 0.0f), D3DXVECTOR3(h, -h, 0.0f), D3DXVECTOR3(h, h, 0.0f),
                               D3DXVECTOR3(-h, h, 0.0f) };
    const float us[4] = { u0, u1, u1, u0 };
    const float vs[4] = { 1.0f, 1.0f, 0.0f, 0.0f };
    if (facingFlag == 0)
    {
        // Turned to face the camera: the corners as seen from the camera
        // looking at the cloud, back in the world.
        const D3DXVECTOR3 camera = m_Camera, up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, inverse;
        D3DXMatrixLookAtLH(&view, &camera, &cloud.centre, &up);
        // When the look-at matrix has no inverse, the corners are left as they are.
        if (D3DXMatrixInverse(&inverse, nullptr, &view) != nullptr)
            for (D3DXVECTOR3& corner : corners)
                D3DXVec3TransformCoord(&corner, &corner, &inverse);
    }
    // Two triangles, 0-1-2 and 0-2-3, together cover the quad.
    const int order[6] = { 0, 1, 2, 0, 2, 3 };
    for (int k : order)
        m_Vertices[m_VertexCount++] = { corners[k], us[k], vs[k], cloud.centre };
}

void VolumetricClouds::SortFarToNear()
{
    // Exchange passes repeat until a pass swaps nothing, leaving the clouds in descending camera
    // distance so the farthest is drawn first.
    bool swapped = true;
    while (swapped)
    {
        swapped = false;
        for (size_t f = 0; f < m_Clouds.size(); ++f)
            for (size_t i = f + 1; i < m_Clouds.size(); ++i)
                if (m_Clouds[i].cameraDistance > m_Clouds[f].cameraDistance)
                {
                    std::swap(m_Clouds[i], m_Clouds[f]);
                    swapped = true;
                }
    }
}

void VolumetricClouds::RenderVolumetricClouds(float cameraX, float cameraY, float cameraZ, int facingFlag)
{
    m_DrawnClouds = 0;
    m_DrawnParticles = 0;
    // The counters are reset before this return, so a frame with a window open reports zero drawn.
    if (AnyWindowOpen())
        return;
    m_Camera = D3DXVECTOR3(cameraX, cameraY, cameraZ);
    const float drift = static_cast<float>(kCloudDriftPerSecond * FrameSeconds());
    for (VolumetricCloud& cloud : m_Clouds)
    {
        const D3DXVECTOR3 d = cloud.centre - m_Camera;
        cloud.cameraDistance = D3DXVec3Length(&d);
        // While paused, distances are still measured but the clouds do not drift.
        if (g_pEngineCore->m_Paused)
            continue;
        cloud.centre.x += drift;
        // A cloud at x = 54999.9 that drifts 0.2 reaches 55000.1 and jumps to -55000.
        if (cloud.centre.x >= kCloudWrapX)
            cloud.centre.x = -kCloudWrapX;
    }
    SortFarToNear();
    m_Vertices.resize(m_Clouds.size() * 6);
    m_VertexCount = 0;
    for (const VolumetricCloud& cloud : m_Clouds)
    {
        AddCloudBillboard(cloud, cloud.radius, facingFlag);
        ++m_DrawnClouds;
        m_DrawnParticles += cloud.particleCount;
    }
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    // With fewer than three vertices there is no cloud to draw; each cloud adds two triangles.
    if (device == nullptr || m_VertexCount < 3)
        return;
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(m_VertexCount / 3), m_Vertices.data(),
                            sizeof(CloudBillboardVertex));
}

void VolumetricClouds::Destroy()
{
    g_Console.Printf("VolumetricClouds::Destroy %d Volumetric Clouds!", static_cast<int>(m_Clouds.size()));
    for (VolumetricCloud& cloud : m_Clouds)
        std::vector<CloudParticle>().swap(cloud.particles);
    if (m_pPuffTexture != nullptr)
        m_pPuffTexture->Release();
    m_pPuffTexture = nullptr;
    m_Clouds.clear();
}

uint8_t CloudPuffTexel(int i, int j)
{
    // i from 0 to 63 maps x from -1 to 0.96875; d is capped at 1, so corner texels come out as 0.
    const float x = -1.0f + i / 32.0f, y = -1.0f + j / 32.0f;
    float d = sqrtf(x * x + y * y);
    if (d > 1.0f)
        d = 1.0f;
    // At the centre (32, 32) d is 0 and the texel is 0.4 x 255 = 102; at d = 1 the curve is 0.
    return static_cast<uint8_t>(0.4f * (2.0f * d * d * d - 3.0f * d * d + 1.0f) * 255.0f);
}

void ComputeCloudPuffImage()
{
    std::vector<uint8_t> image(64 * 64 * 4);
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i)
            memset(&image[(size_t(j) * 64 + i) * 4], CloudPuffTexel(i, j), 4);
}
