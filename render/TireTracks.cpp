/*
 * Keeps tire-track points in a fixed ring pool, linked into strips by generation-checked links,
 * and draws them as flat quads. AddTireTrackPoint overwrites the oldest slot, stamps it with a
 * fresh generation and links the previous point forward to it. Any link still naming an
 * overwritten slot therefore stops being live, rather than joining unrelated tracks.
 * BuildTireTrackVertices turns each point with a live next link into a six-vertex quad, and
 * RenderTireTracks draws those quads through the shared sprite path with alpha writes off.
 */
#include "render/TireTracks.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/HDRFrameHooks.h"
#include "render/ProjectileStreaks.h"
#include "render/SpriteDraw.h"

TireTrackPool g_TireTrackPool;

namespace
{
    const float kWrittenTextureLength = 1.0f;
    const float kTextureLengthPerUnit = 0.25f;

    SpriteVertex TrackVertex(const D3DXVECTOR3& p, float u, float v, float intensity)
    {
        SpriteVertex s;
        s.position = p;
        s.uv0 = D3DXVECTOR2(u, v);
        s.normal = D3DXVECTOR3(intensity, 0.0f, 0.0f);
        s.tangent = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        s.uv1 = D3DXVECTOR2(0.0f, 0.0f);
        return s;
    }
}

bool IsTireTrackLinkLive(const TireTrackPool& pool, TireTrackLink link)
{
    // A link is live only if it is in range, non-zero, and matches the slot's current generation.
    // Rewriting or clearing a slot therefore kills every older link to it.
    return link.index >= 0 && link.index < kTireTrackPointCount && link.generation != 0 &&
           pool.points[link.index].generation == link.generation;
}

TireTrackLink AddTireTrackPoint(TireTrackPool& pool, TireTrackLink previous, float x, float y, float z,
                                uint8_t width, float intensity)
{
    // With logging off nothing is stored and an empty link comes back, so a caller passing it on
    // starts a new strip next time.
    if (!g_Engine.m_LoggingOn)
        return TireTrackLink{};
    // An out-of-range write index starts the ring over at slot 0.
    if (pool.writeIndex < 0 || pool.writeIndex >= kTireTrackPointCount)
        pool.writeIndex = 0;
    const int32_t index = pool.writeIndex;
    TireTrackPoint& point = pool.points[index];
    point.position = D3DXVECTOR3(x, y, z);
    // The new point has no successor yet, so it ends its strip and makes no quad of its own.
    point.next = TireTrackLink{};
    point.previous = previous;
    point.textureLength = kWrittenTextureLength;
    point.width = width;
    point.intensity = intensity;
    point.generation = ++pool.lastGeneration;
    const TireTrackLink link{ index, point.generation };
    // The predecessor is linked forward and given the real texture length. Points 8 units apart
    // give 0.25 x 8 = 2, so the texture repeats every 4 units.
    if (IsTireTrackLinkLive(pool, previous) && previous.index != index)
    {
        TireTrackPoint& before = pool.points[previous.index];
        before.next = link;
        const D3DXVECTOR3 step = point.position - before.position;
        before.textureLength = kTextureLengthPerUnit * D3DXVec3Length(&step);
    }
    // The next write takes the following slot, wrapping after the last one, so the oldest point is
    // always overwritten first.
    pool.writeIndex = (index + 1) % kTireTrackPointCount;
    return link;
}

TireTrackLink AddTireTrackPoint(TireTrackLink previous, float x, float y, float z, uint8_t width, float intensity)
{
    return AddTireTrackPoint(g_TireTrackPool, previous, x, y, z, width, intensity);
}

void ClearTireTracks(TireTrackPool& pool)
{
    for (TireTrackPoint& point : pool.points)
    {
        point.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        point.next = TireTrackLink{};
        point.previous = TireTrackLink{};
        point.textureLength = kWrittenTextureLength;
        point.width = 0;
        point.intensity = 0.0f;
        // Every slot takes a new generation, which invalidates every link held outside the pool.
        point.generation = ++pool.lastGeneration;
    }
    pool.writeIndex = 0;
}

int32_t BuildTireTrackVertices(const TireTrackPool& pool, SpriteVertex* out, int32_t capacity)
{
    int32_t written = 0;
    for (const TireTrackPoint& point : pool.points)
    {
        // The loop stops at the first point whose quad would not fit, so later points are dropped
        // for this frame.
        if (written + 6 > capacity)
            break;
        if (!IsTireTrackLinkLive(pool, point.next))
            continue;
        const D3DXVECTOR3& next = pool.points[point.next.index].position;
        // Normalised below, d points from the next point back to this one.
        D3DXVECTOR3 d = point.position - next;
        const float length = D3DXVec3Length(&d);
        if (!(length > 1e-6f))
            continue;
        d /= length;
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXVECTOR3 side;
        // Crossing with the up vector gives a horizontal side direction. A segment of zero length
        // or a vertical one is skipped, so no division by zero follows.
        D3DXVec3Cross(&side, &d, &up);
        const float sideLength = D3DXVec3Length(&side);
        if (!(sideLength > 1e-6f))
            continue;   // a vertical segment has no ground-plane side
        // The side becomes half the width: a width of 10 places the edges 5 units to either side,
        // 10 apart.
        side *= static_cast<float>(point.width) * 0.5f / sideLength;
        const float L = point.textureLength;
        const float k = point.intensity;
        SpriteVertex* v = out + written;
        // V runs from 0 at the next point to the texture length at this point. Intensity travels
        // in normal.x, and the two triangles share the diagonal from (next + side) to (position -
        // side).
        v[0] = TrackVertex(next - side, 0.0f, 0.0f, k);
        v[1] = TrackVertex(next + side, 1.0f, 0.0f, k);
        v[2] = TrackVertex(point.position - side, 0.0f, L, k);
        v[3] = TrackVertex(next + side, 1.0f, 0.0f, k);
        v[4] = TrackVertex(point.position - side, 0.0f, L, k);
        v[5] = TrackVertex(point.position + side, 1.0f, L, k);
        written += 6;
    }
    return written;
}

void RenderTireTracks(const TireTrackPool& pool, IDirect3DBaseTexture9* texture)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    ID3DXEffect* effect = g_HDRSpriteEffect.effect;
    if (!device || !effect)
        return;
    // The quads are built into the shared sprite vertex array, up to its capacity.
    const int32_t count = BuildTireTrackVertices(pool, g_SpriteVertices, kSpriteVertexCapacity);
    if (count < 3)
        return;
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    // A mask of 7 enables red, green and blue but not alpha while the tracks draw. The mask is set
    // back to all four channels (15) afterwards.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    DrawSpriteTriangles(effect, "TireTracks", texture, g_SpriteVertices, count, CurrentSpriteMatrices());
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
}
