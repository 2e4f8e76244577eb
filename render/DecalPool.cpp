/*
 * Keeps a ring of impact decals and turns each one back into a world-space quad every frame.
 * AddEntityImpactDecal converts a hit into the entry at g_DecalWriteIndex, overwriting whatever
 * held that slot, and stores it in world, entity-relative, entity-bone or ragdoll-bone space.
 * WorldPlace applies the reverse conversion at draw time, using a frame read through
 * g_DecalServices. CollectDecalVertices fills the shared g_DecalVertices array through
 * AddDecalQuad, and RenderParallaxDecals runs it once per technique, drawing each batch before the
 * next collect overwrites it. ValueNoise2D stands apart and touches no pool state.
 */
#include "render/DecalPool.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "render/HDRFrameHooks.h"

#include <algorithm>
#include <cmath>

DecalServices      g_DecalServices = { nullptr };
DecalEntry         g_DecalPool[kMaxDecals];
int32_t            g_DecalWriteIndex = 0;
// Six vertices per decal, so a pass that holds every pool entry fits exactly.
SpriteVertex       g_DecalVertices[kMaxDecalVertices];
int32_t            g_DecalVertexCount = 0;
IDirect3DTexture9* g_pDecalAtlasTexture = nullptr;

namespace
{
    // Keys outside 0..1023 are treated as world decals, both when a decal is added and when its
    // entity is read.
    const int   kMaxEntitySlots = 1024;
    // Each quad is pushed this far along the stored normal so it sits just off the surface it
    // marks.
    const float kDecalLift = 0.01f;

    // Only used, position, normal, key and bone are reset. Kind, size and angle keep their old
    // values, and collection ignores them because it skips entries with used 0.
    void ResetEntry(DecalEntry& d)
    {
        d.used = 0;
        d.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        d.normal = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        d.key = -1;
        d.bone = kDecalNoBone;
    }

    // Returns false for an out-of-range key, a missing callback or an empty slot, and callers
    // treat all three as the entity being absent.
    bool ReadEntity(int32_t key, DecalEntityFrame* frame)
    {
        if (key < 0 || key >= kMaxEntitySlots || !g_DecalServices.m_pfnReadEntity)
            return false;
        return g_DecalServices.m_pfnReadEntity(key, frame);
    }

    D3DXMATRIX WithoutTranslation(const D3DXMATRIX& m)
    {
        D3DXMATRIX r = m;
        r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
        return r;
    }

    D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m)
    {
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &v, &m);
        return out;
    }

    // A singular matrix gives identity instead, so the stored coordinates pass through unchanged
    // rather than becoming undefined.
    D3DXMATRIX Inverse(const D3DXMATRIX& m)
    {
        D3DXMATRIX out;
        if (!D3DXMatrixInverse(&out, nullptr, &m))
            D3DXMatrixIdentity(&out);
        return out;
    }

    // A hit on a ragdoll limb: the world point and normal in the limb's
    // space, the inverse of the drawing rule (entity bone of the ragdoll bone
    // of the stored point, without the entity's position).
    void IntoRagdollBone(const DecalEntityFrame& e, int bone, DecalEntry& d, const DecalHit& hit)
    {
        const D3DXMATRIX toEntity = Inverse(e.bones[bone]);
        const D3DXMATRIX toRagdoll = Inverse(e.ragdollBones[bone]);
        // This path starts from the world hit point, not the entity-relative d.position, because
        // the ragdoll branch of WorldPlace returns without adding the entity position.
        d.position = Transform(Transform(hit.point, toEntity), toRagdoll);
        d.normal = Transform(Transform(hit.normal, WithoutTranslation(toEntity)), WithoutTranslation(toRagdoll));
    }

    // A hit on an entity's bone: relative to the entity, at the model's
    // scale, then into the bone's space; soldiers' bone space is mirrored in z.
    void IntoEntityBone(const DecalEntityFrame& e, int bone, DecalEntry& d)
    {
        // d.position is already entity-relative here. With boneRaise 0 and modelScale 0.225, a
        // relative point (0, 0.45, 0) becomes (0, 2, 0) in model units before the inverse bone.
        // WorldPlace multiplies by modelScale after the bone transform to undo this.
        D3DXVECTOR3 point = d.position;
        point.y += e.boneRaise;
        point /= e.modelScale;
        const D3DXMATRIX inverse = Inverse(e.bones[bone]);
        d.position = Transform(point, inverse);
        d.normal = Transform(d.normal, Inverse(WithoutTranslation(e.bones[bone])));
        if (e.soldier)
        {
            // The mirror is applied after the inverse bone, matching WorldPlace, which mirrors
            // before it applies the bone.
            d.position.z = -d.position.z;
            d.normal.z = -d.normal.z;
        }
    }

    // The world point and normal of a decal; false when it is not drawn this
    // frame (its entity is hidden) or has gone with its entity.
    bool WorldPlace(DecalEntry& d, D3DXVECTOR3* point, D3DXVECTOR3* normal)
    {
        *point = d.position;
        *normal = d.normal;
        if (d.key == -1)
            return true;
        // Static, so the two 36-matrix arrays are not rebuilt on the stack for each decal; every
        // call shares it.
        static DecalEntityFrame e;
        if (!ReadEntity(d.key, &e))
        {
            ResetEntry(d);   // the entity is gone: its decal goes too
            return false;
        }
        // A hidden entity keeps its decal, which is only skipped for this frame.
        if (!e.drawn)
            return false;
        // kDecalNoBone (255) fails this test, which leaves only the position offset.
        const bool bone = d.bone < kDecalBoneCount;
        // Stored poses also go through the ragdoll matrices. This branch yields a world point
        // directly, with no entity position added.
        if (bone && (e.ragdoll || e.storedPose))
        {
            *point = Transform(Transform(d.position, e.ragdollBones[d.bone]), e.bones[d.bone]);
            *normal = Transform(Transform(d.normal, WithoutTranslation(e.ragdollBones[d.bone])),
                                WithoutTranslation(e.bones[d.bone]));
            return true;
        }
        if (bone)
        {
            D3DXVECTOR3 p = d.position, n = d.normal;
            if (e.soldier)
            {
                p.z = -p.z;
                n.z = -n.z;
            }
            *point = Transform(p, e.bones[d.bone]) * e.modelScale;
            *normal = Transform(n, WithoutTranslation(e.bones[d.bone]));
        }
        *point += e.position;
        return true;
    }

    // Draws whatever the latest CollectDecalVertices left in g_DecalVertices. With fewer than
    // three vertices the passes still begin and end but draw nothing. The count is always a
    // multiple of six, so the triangle count is exact.
    void DrawCollected(IDirect3DDevice9* device, ID3DXEffect* effect, const char* technique)
    {
        effect->SetTexture("colorMapTexture", g_pDecalAtlasTexture);
        effect->SetTechnique(technique);
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            effect->BeginPass(pass);
            if (g_DecalVertexCount >= 3)
                device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(g_DecalVertexCount / 3),
                                        g_DecalVertices, sizeof(SpriteVertex));
            effect->EndPass();
        }
        effect->End();
    }
}

float TreadedVehicleHitRaise(bool treaded, bool online, bool physicsInstance, float lastKeyHeight)
{
    // A non-finite height yields 0 rather than carrying NaN into bone space. Example: treaded,
    // online, no physics instance and lastKeyHeight 2 give 0.45.
    if (!treaded || !online || physicsInstance || !std::isfinite(lastKeyHeight))
        return 0.0f;
    return 0.225f * lastKeyHeight;
}

void AddEntityImpactDecal(DecalHit hit)
{
    // The write index is clamped both here and when it advances, so an out-of-range value set
    // elsewhere still lands inside the pool.
    DecalEntry& d = g_DecalPool[std::clamp(g_DecalWriteIndex, 0, kMaxDecals - 1)];
    const bool entity = hit.key >= 0 && hit.key < kMaxEntitySlots;
    int32_t key = entity ? hit.key : -1;
    uint8_t bone = hit.bone < kDecalBoneCount ? hit.bone : kDecalNoBone;
    d.position = hit.point;
    d.normal = hit.normal;
    static DecalEntityFrame e;
    // An empty slot downgrades the hit to a world decal at hit.point, since there is nothing to
    // follow.
    if (key != -1 && ReadEntity(key, &e))
    {
        d.position = hit.point - e.position;
        // When a bone is given, a ragdoll always takes the ragdoll path; the entity-bone path
        // serves only non-ragdoll entities.
        if (bone != kDecalNoBone && e.ragdoll)
            IntoRagdollBone(e, bone, d, hit);
        else if (bone != kDecalNoBone)
            IntoEntityBone(e, bone, d);
    }
    else
    {
        key = -1;   // no entity there: the decal stays where it was hit
        bone = kDecalNoBone;
    }
    d.used = 1;
    d.key = key;
    d.bone = bone;
    // Kinds outside the atlas are pinned to an edge column: 9 becomes 7 and -2 becomes 0.
    d.kind = std::clamp(hit.kind, 0, kDecalAtlasColumns - 1);
    d.size = hit.size;
    d.angle = hit.angle;
    // Advances with wrap-around, from 299 to 0, so the next hit replaces the oldest entry.
    g_DecalWriteIndex = (std::clamp(g_DecalWriteIndex, 0, kMaxDecals - 1) + 1) % kMaxDecals;
}

void ClearDecalPool()
{
    for (DecalEntry& d : g_DecalPool)
        ResetEntry(d);
    g_DecalWriteIndex = 0;
}

void ClearEntityDecals(int key)
{
    for (DecalEntry& d : g_DecalPool)
    {
        // Called with -1, this also clears every world decal.
        if (d.key == key)
            ResetEntry(d);
    }
}

int32_t CollectDecalVertices(bool luminosity)
{
    // Starts from an empty array on each call, so the luminosity pass and the ordinary pass never
    // mix. WorldPlace may free entries whose entity has gone during this loop.
    g_DecalVertexCount = 0;
    for (DecalEntry& d : g_DecalPool)
    {
        if (!d.used || (d.kind == kDecalLuminosityKind) != luminosity)
            continue;
        D3DXVECTOR3 point, normal;
        if (!WorldPlace(d, &point, &normal))
            continue;
        AddDecalQuad(point.x, point.y, point.z, normal.x, normal.y, normal.z, d.angle, d.kind, d.size);
    }
    return g_DecalVertexCount;
}

void RenderParallaxDecals()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    ID3DXEffect* effect = g_HDRSpriteEffect.effect;
    if (!device || !effect)
        return;
    // Decal vertices are already in world space, so only view times projection is needed.
    const D3DXMATRIX viewProjection = g_matView * g_matProjection;
    effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
    effect->SetMatrix("viewMatrix", &g_matView);
    device->SetVertexDeclaration(g_HDRSpriteEffect.declaration);
    device->SetIndices(nullptr);
    CollectDecalVertices(false);
    // Mask 7 enables red, green and blue but not alpha for the ordinary decals; 15 restores all
    // four channels before the luminosity pass.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    DrawCollected(device, effect, "ParallaxDecal");
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    // Collected only after the first draw, because both passes share g_DecalVertices.
    CollectDecalVertices(true);
    DrawCollected(device, effect, "ParallaxDecalLuminosity");
}

void AddDecalQuad(float x, float y, float z, float nx, float ny, float nz, float angle, int32_t column, float size)
{
    // Refuses a quad that would not fit whole, so the array never holds part of a decal.
    if (g_DecalVertexCount < 0 || g_DecalVertexCount + 6 > kMaxDecalVertices)
        return;
    // Converts degrees to radians; along lies in the x-z plane, turned by the decal's angle.
    const float a = angle * (3.14159265f / 180.0f);
    const D3DXVECTOR3 along(std::cos(a), 0.0f, std::sin(a));
    const D3DXVECTOR3 n(nx, ny, nz);
    // The nudge gives a vertical normal a frame of its own.
    const D3DXVECTOR3 nudged(nx + 0.000001f, ny - 0.00001f, nz + 0.00001f);
    D3DXVECTOR3 b, t, up;
    // b is perpendicular to along and to the normal, t lies perpendicular to both the normal and
    // b, and up is the unit normal; together they form the quad's frame.
    D3DXVec3Cross(&b, &along, &nudged);
    D3DXVec3Normalize(&b, &b);
    D3DXVec3Cross(&t, &nudged, &b);
    D3DXVec3Normalize(&t, &t);
    D3DXVec3Normalize(&up, &nudged);
    const float s = size;
    // Local x maps to t, y to up and z to b. Size is half the edge, so a size of 0.5 gives a quad
    // 1 unit across.
    const D3DXVECTOR3 local[4] = { D3DXVECTOR3(-s, 0.0f, -s + 0.000001f), D3DXVECTOR3(s - 0.00001f, 0.00001f, -s),
                                   D3DXVECTOR3(-s, 0.0f, s), D3DXVECTOR3(s - 0.00001f, 0.00001f, s) };
    // Each kind takes one eighth of the atlas width: column 3 gives u from 0.375 to 0.5.
    const float u0 = static_cast<float>(column) / kDecalAtlasColumns, u1 = u0 + 1.0f / kDecalAtlasColumns;
    const D3DXVECTOR2 uv[4] = { D3DXVECTOR2(u0, 0.0f), D3DXVECTOR2(u1, 0.0f), D3DXVECTOR2(u0, 1.0f),
                                D3DXVECTOR2(u1, 1.0f) };
    const D3DXVECTOR3 centre(x, y, z);
    const int order[6] = { 0, 1, 3, 0, 3, 2 };
    for (int i = 0; i < 6; ++i)
    {
        const D3DXVECTOR3& p = local[order[i]];
        SpriteVertex& v = g_DecalVertices[g_DecalVertexCount + i];
        // The lift uses the normal as given, so the distance it adds scales with that vector's
        // length.
        v.position = centre + t * p.x + up * p.y + b * p.z + n * kDecalLift;
        v.uv0 = uv[order[i]];
        v.normal = n;
        v.tangent = D3DXVECTOR4(t.x, t.y, t.z, 1.0f);
        v.uv1 = uv[order[i]];
    }
    g_DecalVertexCount += 6;
}

// Hashes the four lattice corners around (x, y) and blends them with cosine weights, first along x
// and then along y.
double ValueNoise2D(double x, double y)
{
    auto lattice = [](int32_t ix, int32_t iy) {
        uint32_t n = static_cast<uint32_t>(ix) + 57u * static_cast<uint32_t>(iy);
        n = (n << 13) ^ n;
        const uint32_t hashed = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
        // hashed lies in 0..2^31-1, so dividing by 2^30 and subtracting the result from 1 gives a
        // value in (-1, 1].
        return 1.0 - static_cast<double>(hashed) / 1073741824.0;
    };
    auto blend = [](double a, double b, double f) {
        // f 0 gives w 0, f 0.5 gives 0.5 and f 1 gives 1, with zero slope at both ends.
        const double w = (1.0 - std::cos(f * 3.1415927)) * 0.5;
        return a * (1.0 - w) + b * w;
    };
    // floor keeps the fractions positive for negative inputs: x -0.25 gives ix -1 and fx 0.75.
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx0), iy = static_cast<int32_t>(fy0);
    const double fx = x - fx0, fy = y - fy0;
    const double top = blend(lattice(ix, iy), lattice(ix + 1, iy), fx);
    const double bottom = blend(lattice(ix, iy + 1), lattice(ix + 1, iy + 1), fx);
    return blend(top, bottom, fy);
}
