/*
 * Builds per-frame sprite geometry on the CPU: projectile streaks, muzzle-flash shapes and ribbons
 * along a throw arc or a path. BuildProjectileStreaks writes each pass from the start of the array
 * it is given, and RenderProjectiles draws that pass before building the next. The ribbon builders
 * instead append at g_SpriteVertexCount in the shared g_SpriteVertices and draw nothing
 * themselves. BuildThrowArc first fills g_ThrowArcPoints by stepping g_ThrowArcPosition and
 * g_ThrowArcVelocity under gravity, then hands those points to the same ribbon code that
 * AddPathRibbon uses.
 */
#include "render/ProjectileStreaks.h"

#include "engine/Direct3D.h"
#include "render/Camera.h"
#include "render/DeferredParticles.h"
#include "render/HDRFrameHooks.h"
#include "render/SpriteDraw.h"

#include <cmath>

// One array serves the streak passes, which overwrite it from index 0, and the ribbons, which
// append after g_SpriteVertexCount, so each pass's contents last only until its draw.
SpriteVertex g_SpriteVertices[kSpriteVertexCapacity];
int32_t      g_SpriteVertexCount = 0;
D3DXVECTOR3  g_ThrowArcPoints[kThrowArcMaxPoints];
int32_t      g_ThrowArcPointCount = 0;
D3DXVECTOR3  g_ThrowArcPosition(0.0f, 0.0f, 0.0f);
D3DXVECTOR3  g_ThrowArcVelocity(0.0f, 0.0f, 0.0f);
// Added to every ribbon v coordinate; lowering it by 0.01 on each arc build slides the texture
// along the arc from frame to frame.
float        g_ThrowArcScroll = 0.0f;

namespace
{
    const float kStreakLength = 19.8f;
    const float kStreakHalfWidth = 0.59f;
    const float kShellLength = 60.0f;
    const float kShellHalfWidth = 8.0f;
    const float kRibbonLift = 1.5f;
    const float kPathHalfWidth = 2.0f;

    // Fills only position, first uv and normal; tangent and second uv are zeroed so no stale data
    // reaches the shader. The normal slot carries per-vertex values such as alpha or colour rather
    // than a surface direction.
    SpriteVertex Vertex(const D3DXVECTOR3& p, float u, float v, const D3DXVECTOR3& normal)
    {
        SpriteVertex s;
        s.position = p;
        s.uv0 = D3DXVECTOR2(u, v);
        s.normal = normal;
        s.tangent = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        s.uv1 = D3DXVECTOR2(0.0f, 0.0f);
        return s;
    }

    // Six corners of one streak; false when the flight has no direction or
    // the eye lies on the streak's line (no side to widen it to).
    bool BuildStreak(const ProjectileStreakRecord& r, float length, float halfWidth, const D3DXVECTOR3& eye,
                     SpriteVertex out[6])
    {
        // Bails out on a zero, NaN or infinite flight length, because the length divides the
        // flight vector on the next line.
        const float flight = D3DXVec3Length(&r.flight);
        if (!(flight > 1e-6f) || !std::isfinite(flight))
            return false;
        // Rescales the flight to half the streak length, so head and tail sit length/2 either side
        // of the position. Example: kind 1 has length 59.4, giving head and tail 29.7 units from
        // the centre.
        const D3DXVECTOR3 half = r.flight * (length * 0.5f / flight);
        const D3DXVECTOR3 tail = r.position - half;
        const D3DXVECTOR3 head = r.position + half;
        const D3DXVECTOR3 toEye = eye - r.position;
        D3DXVECTOR3 side;
        // The cross product of the streak direction with the vector to the eye is perpendicular to
        // both, so the quad widens sideways as seen from the eye. It is zero when the eye lies on
        // the streak's line.
        D3DXVec3Cross(&side, &half, &toEye);
        const float sideLength = D3DXVec3Length(&side);
        if (!(sideLength > 1e-6f))
            return false;
        side *= halfWidth / sideLength;
        // The shader reads alpha/255 from the normal's x. Example: an alpha of 127.5 gives 0.5.
        const D3DXVECTOR3 n(r.alpha / 255.0f, 1.0f, 0.0f);
        // Two triangles with u running tail to head and v running across the width, so the tracer
        // texture stretches along the flight.
        out[0] = Vertex(tail + side, 0.0f, 0.0f, n);
        out[1] = Vertex(tail - side, 0.0f, 1.0f, n);
        out[2] = Vertex(head + side, 1.0f, 0.0f, n);
        out[3] = Vertex(tail - side, 0.0f, 1.0f, n);
        out[4] = Vertex(head + side, 1.0f, 0.0f, n);
        out[5] = Vertex(head - side, 1.0f, 1.0f, n);
        return true;
    }

    // The ground-plane perpendicular of a segment, unit length (x when the
    // segment is vertical or empty).
    D3DXVECTOR3 GroundSide(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        // (dz, 0, -dx) is the segment direction turned 90 degrees in the xz plane, with height
        // ignored. Example: from (0,0,0) to (4,0,0) gives (0,0,-4), which normalises to (0,0,-1).
        D3DXVECTOR3 side(to.z - from.z, 0.0f, from.x - to.x);
        const float length = D3DXVec3Length(&side);
        return length > 1e-6f ? side / length : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    }

    // One point of a ribbon: straight between the segment's ends on the
    // first two segments, Catmull-Rom through the neighbours from the third.
    D3DXVECTOR3 RibbonPoint(const D3DXVECTOR3* points, int32_t count, int32_t segment, float t)
    {
        const D3DXVECTOR3& a = points[segment];
        const D3DXVECTOR3& b = points[segment + 1];
        // Segments 0 and 1 are interpolated linearly. Catmull-Rom needs the point before the
        // segment, which exists only from segment 1 on.
        if (segment < 2)
            return a + (b - a) * t;
        const D3DXVECTOR3& before = points[segment - 1];
        // On the last segment there is no point after b, so b is reused as the fourth control
        // point.
        const D3DXVECTOR3& after = points[segment + 2 < count ? segment + 2 : segment + 1];
        D3DXVECTOR3 out;
        D3DXVec3CatmullRom(&out, &before, &a, &b, &after, t);
        return out;
    }

    // Appends the ribbon's quads at the shared counter while the counter
    // stays below `limit` (a quad needs six places).
    void AppendRibbon(const D3DXVECTOR3* points, int32_t count, int32_t first, float halfWidth, float scroll,
                      const D3DXVECTOR3& normal, int32_t limit)
    {
        // Each segment is cut into thirds, giving three quads per segment: t runs 0 to 1/3, 1/3 to
        // 2/3 and 2/3 to 1.
        const float kSteps[3] = { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f };
        for (int32_t segment = first; segment + 1 < count; ++segment)
        {
            const D3DXVECTOR3 side = GroundSide(points[segment], points[segment + 1]) * halfWidth;
            for (int step = 0; step < 3; ++step)
            {
                // Checked before every quad, and the whole ribbon stops at the first quad that
                // would not fit, so a ribbon can end partway along. A negative counter also stops
                // it, which keeps the pointer below from going before the array.
                if (g_SpriteVertexCount < 0 || g_SpriteVertexCount + 6 > limit)
                    return;
                const float t0 = kSteps[step];
                const float t1 = t0 + 1.0f / 3.0f;
                // Raising the ribbon 1.5 units keeps it above the points it follows.
                const D3DXVECTOR3 lift(0.0f, kRibbonLift, 0.0f);
                const D3DXVECTOR3 p0 = RibbonPoint(points, count, segment, t0) + lift;
                const D3DXVECTOR3 p1 = RibbonPoint(points, count, segment, t1) + lift;
                // v is scroll + segment + t, so the texture repeats once per segment and scroll
                // shifts every vertex equally.
                const float v0 = scroll + static_cast<float>(segment) + t0;
                const float v1 = scroll + static_cast<float>(segment) + t1;
                SpriteVertex* out = g_SpriteVertices + g_SpriteVertexCount;
                out[0] = Vertex(p0 - side, 0.0f, v0, normal);
                out[1] = Vertex(p0 + side, 1.0f, v0, normal);
                out[2] = Vertex(p1 - side, 0.0f, v1, normal);
                out[3] = Vertex(p0 + side, 1.0f, v0, normal);
                out[4] = Vertex(p1 + side, 1.0f, v1, normal);
                out[5] = Vertex(p1 - side, 0.0f, v1, normal);
                g_SpriteVertexCount += 6;
            }
        }
    }
}

int32_t BuildProjectileStreaks(const ProjectileStreakRecord* records, int32_t count, int pass,
                               const D3DXVECTOR3& eye, SpriteVertex* out, int32_t capacity)
{
    int32_t written = 0;
    // A record is only considered while a whole streak (6 vertices) still fits, so the returned
    // count never exceeds capacity and is always a multiple of 6.
    for (int32_t i = 0; i < count && written + 6 <= capacity; ++i)
    {
        const ProjectileStreakRecord& r = records[i];
        if (!r.inUse)
            continue;
        float length = 0.0f, halfWidth = 0.0f;
        // In pass 0, kind 0 uses scale 1 and kind 1 uses scale 3: 19.8 x 0.59 and 59.4 x 1.77. In
        // pass 1, only kind 6 draws, at 60 x 8. Every other kind or pass combination is skipped.
        if (pass == 0 && (r.kind == 0 || r.kind == 1))
        {
            const float f = r.kind == 0 ? 1.0f : 3.0f;
            length = kStreakLength * f;
            halfWidth = kStreakHalfWidth * f;
        }
        else if (pass == 1 && r.kind == 6)
        {
            length = kShellLength;
            halfWidth = kShellHalfWidth;
        }
        else
            continue;
        // Written only to the slots after `written`; a streak that BuildStreak rejects leaves
        // those slots to be overwritten by the next record.
        if (BuildStreak(r, length, halfWidth, eye, out + written))
            written += 6;
    }
    return written;
}

bool RenderProjectiles(const ProjectileStreakRecord* records, int32_t count, const D3DXVECTOR3& eye,
                       IDirect3DBaseTexture9* tracer)
{
    ID3DXEffect* effect = g_HDRSpriteEffect.effect;
    if (!effect || !g_pD3DDevice)
        return false;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass rebuilds g_SpriteVertices from index 0 and is drawn immediately, so pass 1
        // overwrites pass 0's vertices only after they have been drawn.
        const int32_t n = BuildProjectileStreaks(records, count, pass, eye, g_SpriteVertices, kSpriteVertexCapacity);
        DrawSpriteTriangles(effect, "Projectile", tracer, g_SpriteVertices, n, CurrentSpriteMatrices());
    }
    return true;
}

bool MuzzleFlashSubsetExists(int32_t subset, int32_t subsetCount)
{
    return subset >= 0 && subset < subsetCount;
}

bool SoldierMuzzleFlashAllowed(int32_t subset, int32_t subsetCount, bool modelExists, int32_t joint,
                               int32_t jointCount)
{
    return MuzzleFlashSubsetExists(subset, subsetCount) && modelExists && joint >= 0 && joint < jointCount;
}

bool MuzzleFlashWindowOpen(double nowMs, double lastShotMs, float timescale, float worldSpeed)
{
    if (!(worldSpeed > 0.0f))
        return false;
    // The window is timescale x 60 / worldSpeed ms. Example: timescale 1 and world speed 2 give 30
    // ms, so a shot 25 ms ago still shows its flash.
    return nowMs - lastShotMs < static_cast<double>(timescale) * 60.0 / static_cast<double>(worldSpeed);
}

MuzzleFlashPose SoldierMuzzleFlashPose(const D3DXMATRIX& muzzleJointBind, const D3DXMATRIX& weaponMatrix,
                                       float angleDegrees, float flashScale, const D3DXVECTOR3& position)
{
    MuzzleFlashPose pose;
    // Row 3 of the bind matrix is its translation, the joint's position, which becomes the pivot
    // the shape turns about.
    pose.pivot = D3DXVECTOR3(muzzleJointBind(3, 0), muzzleJointBind(3, 1), muzzleJointBind(3, 2));
    // The negated row 0 is the joint's x axis reversed.
    pose.axis = D3DXVECTOR3(-muzzleJointBind(0, 0), -muzzleJointBind(0, 1), -muzzleJointBind(0, 2));
    if (D3DXVec3LengthSq(&pose.axis) == 0.0f)   // a degenerate joint still turns about a fixed axis
        pose.axis = D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
    pose.angleDegrees = angleDegrees;
    pose.shapeScale = flashScale;
    pose.carrier = weaponMatrix;
    pose.worldScale = kSoldierFlashWorldScale;
    pose.negateZ = true;
    pose.position = position;
    return pose;
}

int32_t AppendMuzzleFlash(const MuzzleFlashPose& pose, const ParticleMeshVertex* shape, int32_t shapeCount,
                          SpriteVertex* out, int32_t written, int32_t limit)
{
    D3DXMATRIX turn;
    // Converts the angle from degrees to radians. Example: 90 degrees becomes about 1.5708.
    D3DXMatrixRotationAxis(&turn, &pose.axis, pose.angleDegrees * 3.14159265358979f / 180.0f);
    const D3DXVECTOR3 normal(0.0f, 1.0f, 0.0f);
    // Stops as soon as `written` reaches the limit, so a flash near the limit can be cut off
    // partway through its shape; the caller continues from the returned count.
    for (int32_t i = 0; i < shapeCount && written < limit; ++i)
    {
        const ParticleMeshVertex& v = shape[i];
        // The offset from the pivot is rotated with TransformNormal, which ignores translation,
        // then scaled and moved back to the pivot, so the shape turns in place about the joint.
        const D3DXVECTOR3 offset = D3DXVECTOR3(v.x, v.y, v.z) - pose.pivot;
        D3DXVECTOR3 turned;
        D3DXVec3TransformNormal(&turned, &offset, &turn);
        const D3DXVECTOR3 local = turned * pose.shapeScale + pose.pivot;
        D3DXVECTOR3 carried;
        D3DXVec3TransformCoord(&carried, &local, &pose.carrier);   // divides by w
        carried *= pose.worldScale;
        if (pose.negateZ)
            carried.z = -carried.z;
        out[written++] = Vertex(carried + pose.position, v.u, v.v, normal);
    }
    return written;
}

void DrawMuzzleFlashes(const SpriteVertex* vertices, int32_t count, IDirect3DBaseTexture9* atlas)
{
    ID3DXEffect* effect = g_HDRSpriteEffect.effect;
    // Fewer than three vertices cannot make a triangle, so nothing is drawn.
    if (effect && count >= 3)
        DrawSpriteTriangles(effect, "MuzzleFlash", atlas, vertices, count, CurrentSpriteMatrices());
}

void AdvanceThrowArcPoint(D3DXVECTOR3* out)
{
    // Position moves by the old velocity before gravity is applied, so the first point returned is
    // start + initial velocity, not the start itself.
    g_ThrowArcPosition += g_ThrowArcVelocity;
    g_ThrowArcVelocity.y -= kThrowArcGravity;
    if (out)
        *out = g_ThrowArcPosition;
}

int32_t BuildThrowArc(float x, float y, float z, float vx, float vy, float vz, float fadeDistance)
{
    g_ThrowArcPosition = D3DXVECTOR3(x, y, z);
    g_ThrowArcVelocity = D3DXVECTOR3(vx, vy, vz);
    g_ThrowArcPointCount = 0;
    // Stops at the first point at or below kThrowArcFloor, which is kept as the last point, or
    // after 350 points. g_ThrowArcPointCount then holds the number written.
    while (g_ThrowArcPointCount < kThrowArcMaxPoints)
    {
        D3DXVECTOR3& point = g_ThrowArcPoints[g_ThrowArcPointCount++];
        AdvanceThrowArcPoint(&point);
        if (point.y <= kThrowArcFloor)
            break;
    }
    g_ThrowArcScroll -= 0.01f;
    // Width narrows with distance: 1.25 - fadeDistance/60. Example: fadeDistance 30 gives 0.75,
    // and fadeDistance 75 gives 0.
    const float halfWidth = 1.0f - fadeDistance / 60.0f + 0.25f;
    // Uses the flash limit rather than the full capacity, so the arc competes for the same room
    // below 32822 as the flashes written before it.
    AppendRibbon(g_ThrowArcPoints, g_ThrowArcPointCount, 0, halfWidth, g_ThrowArcScroll,
                 D3DXVECTOR3(1.0f, 1.0f, 0.0f), kMuzzleFlashVertexLimit);
    return g_ThrowArcPointCount;
}

void AddPathRibbon(const RibbonPath& path, int32_t first, D3DCOLOR colour)
{
    // Needs at least one point and `first` inside the path. A single point, or `first` on the last
    // point, gives no segment, and AppendRibbon's loop then writes nothing.
    if (path.count < 1 || !path.points || first < 0 || first >= path.count)
        return;
    // The colour rides in the normal, as the sprite effect reads per-vertex values.
    const D3DXVECTOR3 normal(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                             static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                             static_cast<float>(colour & 0xFF) / 255.0f);
    // Stops 10 vertices short of the array's end.
    AppendRibbon(path.points, path.count, first, kPathHalfWidth, 0.0f, normal, kSpriteVertexCapacity - 10);
}
