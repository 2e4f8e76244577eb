// The world's sprite geometry: projectile streaks, muzzle-flash rules and
// shapes, the throw arc, the tire-track pool and its strips, the traffic
// lamps, the player flares and the unit markers' kinds, sizes and colours.
#include "render/ProjectileStreaks.h"
#include "render/TireTracks.h"
#include "render/UnitMarkers.h"
#include "render/WorldSprites.h"

#include "engine/GameEngine.h"
#include "render/DeferredParticles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const D3DXVECTOR3 d = a - b;
        return D3DXVec3Length(&d);
    }

    // Alpha 127.5 rides into the vertex normal as 127.5 / 255 = 0.5, which the kinds test checks.
    // The default flight along +z lets head minus tail be read off z alone.
    ProjectileStreakRecord Shot(int32_t kind, D3DXVECTOR3 flight = D3DXVECTOR3(0.0f, 0.0f, 5.0f))
    {
        ProjectileStreakRecord r;
        r.inUse = true;
        r.kind = kind;
        r.position = D3DXVECTOR3(10.0f, 20.0f, 30.0f);
        r.flight = flight;
        r.alpha = 127.5f;
        return r;
    }

    // The engine logs while the game runs; the track pool writes only then.
    class TireTrackTest : public ::testing::Test
    {
    protected:
        // Logging is on because the pool writes only then. The clear starts each test at write
        // index 0 with no live points.
        void SetUp() override
        {
            m_Logging = g_Engine.m_LoggingOn;
            g_Engine.m_LoggingOn = true;
            ClearTireTracks(m_Pool);
        }
        void TearDown() override { g_Engine.m_LoggingOn = m_Logging; }

        // Segments drawn between two points: the count of strips whose ends
        // are exactly those points.
        int StripsJoining(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
        {
            // The buffer is sized to the full sprite capacity so the build is never cut short by
            // the test's own array.
            std::vector<SpriteVertex> v(kSpriteVertexCapacity);
            const int n = BuildTireTrackVertices(m_Pool, v.data(), kSpriteVertexCapacity);
            int strips = 0;
            // Each strip is six vertices. Vertices 0 and 1 straddle one end (the next point), and
            // vertices 2 and 5 straddle the other (the point itself). Comparing the midpoints with
            // a and b, in either order, counts strips that join exactly those points.
            for (int i = 0; i + 6 <= n; i += 6)
            {
                const D3DXVECTOR3 next = (v[i].position + v[i + 1].position) * 0.5f;
                const D3DXVECTOR3 self = (v[i + 2].position + v[i + 5].position) * 0.5f;
                if ((Distance(next, b) < 1e-3f && Distance(self, a) < 1e-3f) ||
                    (Distance(next, a) < 1e-3f && Distance(self, b) < 1e-3f))
                    ++strips;
            }
            return strips;
        }

        TireTrackPool m_Pool;
        bool          m_Logging = false;
    };
}

// Only kinds 0 and 1 draw in pass 0, and only kind 6 in pass 1. Kind 2 draws in neither. Kind 1 is
// three times kind 0 in length (59.4 against 19.8) and in half width (1.77 against 0.59). Kind 6
// is 60 long and 8 wide on each side.
TEST(ProjectileStreaks, KindsGetTheirLengthWidthAndPass)
{
    struct Case { int32_t kind; int pass; int vertices; float length; float halfWidth; };
    const Case kCases[] = {
        { 0, 0, 6, 19.8f, 0.59f }, { 1, 0, 6, 59.4f, 1.77f }, { 2, 0, 0, 0, 0 }, { 2, 1, 0, 0, 0 },
        { 6, 0, 0, 0, 0 },         { 6, 1, 6, 60.0f, 8.0f },  { 0, 1, 0, 0, 0 }, { 1, 1, 0, 0, 0 },
    };
    // An eye well off the flight's line gives a clear side direction for the streak's width.
    const D3DXVECTOR3 eye(200.0f, 20.0f, 30.0f);   // off to the side of the flight
    for (const Case& c : kCases)
    {
        const ProjectileStreakRecord r = Shot(c.kind);
        SpriteVertex v[12];
        ASSERT_EQ(BuildProjectileStreaks(&r, 1, c.pass, eye, v, 12), c.vertices) << c.kind << "/" << c.pass;
        if (c.vertices == 0)
            continue;
        // The tail is the midpoint of vertices 0 and 1 and the head the midpoint of 2 and 5, so
        // their distance is the streak's length and the 0–1 distance its full width.
        const D3DXVECTOR3 tail = (v[0].position + v[1].position) * 0.5f;
        const D3DXVECTOR3 head = (v[2].position + v[5].position) * 0.5f;
        EXPECT_NEAR(Distance(tail, head), c.length, 1e-3f) << c.kind;
        EXPECT_NEAR(Distance(v[0].position, v[1].position), 2.0f * c.halfWidth, 1e-3f) << c.kind;
        EXPECT_NEAR(head.z - tail.z, c.length, 1e-3f) << "the streak runs along the flight";
        EXPECT_FLOAT_EQ(v[0].normal.x, 0.5f) << "alpha / 255 rides in the normal";
    }
}

TEST(ProjectileStreaks, SkipsFreeRecordsAndFlightsWithoutDirection)
{
    // Record 0 has zero flight and record 2 is not in use, so only record 1 adds a streak. The
    // zero flight also must not leave NaN in any vertex.
    ProjectileStreakRecord records[3] = { Shot(0, D3DXVECTOR3(0.0f, 0.0f, 0.0f)), Shot(0), Shot(0) };
    records[2].inUse = false;
    SpriteVertex v[18];
    const int n = BuildProjectileStreaks(records, 3, 0, D3DXVECTOR3(200.0f, 20.0f, 30.0f), v, 18);
    EXPECT_EQ(n, 6);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(std::isfinite(v[i].position.x) && std::isfinite(v[i].position.y) && std::isfinite(v[i].position.z));
    // With the eye on the streak's own line, the side direction comes out as zero, and the record
    // yields no vertices instead of a degenerate strip.
    EXPECT_EQ(BuildProjectileStreaks(records + 1, 1, 0, records[1].position, v, 18), 0)
        << "an eye on the streak's line gives no side";
}

TEST(MuzzleFlashes, ShowWithinTheirWindowAfterTheShot)
{
    struct Case { double sinceShot; float timescale, worldSpeed; bool open; };
    const Case kCases[] = {
        { 50.0, 1.0f, 1.0f, true }, { 100.0, 1.0f, 1.0f, false }, { 59.9, 1.0f, 1.0f, true },
        { 60.0, 1.0f, 1.0f, false }, { 100.0, 1.0f, 0.5f, true }, { 10.0, 1.0f, 0.0f, false },
        { 10.0, 1.0f, -1.0f, false },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MuzzleFlashWindowOpen(1000.0 + c.sinceShot, 1000.0, c.timescale, c.worldSpeed), c.open)
            << c.sinceShot << " ms at speed " << c.worldSpeed;
}

TEST(MuzzleFlashes, NeedASubsetAModelAndAJointInside)
{
    struct Case { int32_t subset, subsets; bool model; int32_t joint, joints; bool shows; };
    const Case kCases[] = {
        { 2, 8, true, 3, 4, true },   { -1, 8, true, 3, 4, false }, { 8, 8, true, 3, 4, false },
        { 16, 8, true, 3, 4, false }, { 2, 8, false, 3, 4, false }, { 2, 8, true, 4, 4, false },
        { 2, 8, true, -1, 4, false }, { 0, 1, true, 0, 1, true },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(SoldierMuzzleFlashAllowed(c.subset, c.subsets, c.model, c.joint, c.joints), c.shows)
            << c.subset << "/" << c.subsets << " joint " << c.joint << "/" << c.joints;
}

TEST(MuzzleFlashes, StopBelowTheVertexLimit)
{
    const ParticleMeshVertex shape[6] = {
        { 0, 0, 0, 0, 0 }, { 1, 0, 0, 1, 0 }, { 0, 1, 0, 0, 1 }, { 1, 0, 0, 1, 0 }, { 1, 1, 0, 1, 1 }, { 0, 1, 0, 0, 1 },
    };
    MuzzleFlashPose pose;
    D3DXMatrixIdentity(&pose.carrier);
    pose.worldScale = 1.0f;
    pose.position = D3DXVECTOR3(100.0f, 0.0f, 0.0f);
    std::vector<SpriteVertex> out(kSpriteVertexCapacity);
    // Identity carrier, scale 1 and position (100, 0, 0) move vertex 1 from x 1 to x 101. That is
    // the value checked next.
    EXPECT_EQ(AppendMuzzleFlash(pose, shape, 6, out.data(), 0, kMuzzleFlashVertexLimit), 6);
    EXPECT_NEAR(out[1].position.x, 101.0f, 1e-5f) << "carried, scaled and moved";
    // Starting two below the limit, or at it, the returned count never passes
    // kMuzzleFlashVertexLimit.
    EXPECT_EQ(AppendMuzzleFlash(pose, shape, 6, out.data(), kMuzzleFlashVertexLimit - 2, kMuzzleFlashVertexLimit),
              kMuzzleFlashVertexLimit);
    EXPECT_EQ(AppendMuzzleFlash(pose, shape, 6, out.data(), kMuzzleFlashVertexLimit, kMuzzleFlashVertexLimit),
              kMuzzleFlashVertexLimit);
    pose.negateZ = true;
    pose.angleDegrees = 90.0f;   // about -x: y turns to -z, then z is negated
    // shape + 2 is the single vertex (0, 1, 0), so the quarter turn and the negation move its y of
    // 1 entirely into z.
    AppendMuzzleFlash(pose, shape + 2, 1, out.data(), 0, kMuzzleFlashVertexLimit);
    EXPECT_NEAR(out[0].position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(out[0].position.z), 1.0f, 1e-5f);
}

TEST(MuzzleFlashes, ASoldiersFlashSitsAtItsWeaponsMuzzle)
{
    // A weapon whose muzzle joint stands 14 units along the barrel, held by a
    // hand bone turned a quarter about y and lifted; the soldier at (500, 1523.5, -200).
    D3DXMATRIX bind;
    D3DXMatrixTranslation(&bind, 0.0f, 2.2f, 14.0f);
    D3DXMATRIX weapon, lift;
    D3DXMatrixRotationY(&weapon, 1.5707963f);
    D3DXMatrixTranslation(&lift, 0.0f, 9.0f, 0.0f);
    weapon *= lift;
    const D3DXVECTOR3 soldier(500.0f, 1523.5f, -200.0f);
    const MuzzleFlashPose pose = SoldierMuzzleFlashPose(bind, weapon, 37.0f, 1.75f, soldier);

    // Where the soldier's bone points put the muzzle (the shot's start):
    // the joint carried by the weapon matrix, x 0.405, z negated, moved.
    D3DXVECTOR3 muzzle;
    // The expected muzzle is rebuilt here step by step from the same bind joint and weapon matrix,
    // apart from SoldierMuzzleFlashPose.
    const D3DXVECTOR3 joint(0.0f, 2.2f, 14.0f);
    D3DXVec3TransformCoord(&muzzle, &joint, &weapon);
    muzzle *= 0.405f;
    muzzle.z = -muzzle.z;
    muzzle += soldier;

    // The shape's vertex at the joint stays at the muzzle whatever the turn;
    // one a unit off the joint lands 1.75 x 0.405 units from it.
    const ParticleMeshVertex shape[2] = { { 0.0f, 2.2f, 14.0f, 0.5f, 0.5f }, { 1.0f, 2.2f, 14.0f, 1.0f, 0.5f } };
    SpriteVertex out[2];
    ASSERT_EQ(AppendMuzzleFlash(pose, shape, 2, out, 0, kMuzzleFlashVertexLimit), 2);
    EXPECT_NEAR(out[0].position.x, muzzle.x, 1e-3f);
    EXPECT_NEAR(out[0].position.y, muzzle.y, 1e-3f);
    EXPECT_NEAR(out[0].position.z, muzzle.z, 1e-3f);
    const D3DXVECTOR3 off = out[1].position - out[0].position;
    EXPECT_NEAR(D3DXVec3Length(&off), 1.75f * 0.405f, 1e-3f);
    EXPECT_EQ(out[1].normal, D3DXVECTOR3(0.0f, 1.0f, 0.0f));

    // A joint with no rotation turns about a fixed axis: the flash stays finite.
    D3DXMATRIX flat;
    // A matrix with zeros everywhere except a z translation of 14 and w of 1 has no rotation part,
    // which leaves the joint's own axis degenerate.
    std::memset(&flat, 0, sizeof flat);
    flat(3, 2) = 14.0f;
    flat(3, 3) = 1.0f;
    const MuzzleFlashPose degenerate = SoldierMuzzleFlashPose(flat, weapon, 90.0f, 1.5f, soldier);
    ASSERT_EQ(AppendMuzzleFlash(degenerate, shape, 2, out, 0, kMuzzleFlashVertexLimit), 2);
    EXPECT_TRUE(std::isfinite(out[1].position.x) && std::isfinite(out[1].position.y) && std::isfinite(out[1].position.z));
}

TEST(ThrowArc, EndsAtItsPointCapOrAtTheFloor)
{
    struct Case { float y, vy; int points; };
    const Case kCases[] = {
        { 1500.0f, 0.0f, 6 },       // falls to the floor: the count is walked by hand below
        { 100000.0f, 0.0f, 350 },   // far above the floor: the cap
        { 1400.0f, 10.0f, 1 },      // already under: the first point ends it
    };
    for (const Case& c : kCases)
    {
        // BuildThrowArc adds to the shared sprite vertex count, so it is zeroed before each case.
        // The count is checked against the limit further down.
        g_SpriteVertexCount = 0;
        const int n = BuildThrowArc(0.0f, c.y, 0.0f, 1.0f, c.vy, 0.0f, 0.0f);
        if (c.points == 6)
        {
            // Walk the same steps by hand: the arc ends at the first point at or below 1473.5.
            float y = c.y, vy = c.vy;
            int expected = 0;
            // The do-while always counts the first point, which is why a start already below the
            // floor gives 1. The 350 bound matches the cap case.
            do { y += vy; vy -= kThrowArcGravity; ++expected; } while (y > kThrowArcFloor && expected < 350);
            EXPECT_EQ(n, expected);
            // The last point is the first one at or below the floor, and the point before it is
            // still above it.
            EXPECT_LE(g_ThrowArcPoints[n - 1].y, kThrowArcFloor);
            EXPECT_GT(g_ThrowArcPoints[n - 2].y, kThrowArcFloor);
        }
        else
            EXPECT_EQ(n, c.points) << c.y;
    }
    const float scroll = g_ThrowArcScroll;
    BuildThrowArc(0.0f, 2000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    // Each call moves g_ThrowArcScroll down by 0.01.
    EXPECT_NEAR(g_ThrowArcScroll, scroll - 0.01f, 1e-6f);
    EXPECT_LE(g_SpriteVertexCount, kMuzzleFlashVertexLimit);
    // The count is zeroed again so later tests start from no sprite vertices.
    g_SpriteVertexCount = 0;
}

TEST_F(TireTrackTest, FirstPointIsReplacedByThe1001st)
{
    // The first point in a cleared pool lands at index 0. The next kTireTrackPointCount - 1 points
    // fill the pool, and the one after wraps back to 0.
    const TireTrackLink first = AddTireTrackPoint(m_Pool, TireTrackLink{}, 1.0f, 0.0f, 1.0f, 2, 1.0f);
    ASSERT_EQ(first.index, 0);
    for (int i = 1; i < kTireTrackPointCount; ++i)
        AddTireTrackPoint(m_Pool, TireTrackLink{}, 0.0f, 0.0f, static_cast<float>(i), 2, 1.0f);
    EXPECT_TRUE(IsTireTrackLinkLive(m_Pool, first));
    const TireTrackLink again = AddTireTrackPoint(m_Pool, TireTrackLink{}, 7.0f, 0.0f, 7.0f, 2, 1.0f);
    EXPECT_EQ(again.index, 0);
    // The old link still carries index 0, but IsTireTrackLinkLive tells it apart from the new
    // point written there.
    EXPECT_FALSE(IsTireTrackLinkLive(m_Pool, first));
    EXPECT_EQ(m_Pool.points[0].position.x, 7.0f);
}

TEST_F(TireTrackTest, SegmentTextureLengthIsAQuarterOfItsLength)
{
    const TireTrackLink a = AddTireTrackPoint(m_Pool, TireTrackLink{}, 0.0f, 0.0f, 0.0f, 2, 1.0f);
    const TireTrackLink b = AddTireTrackPoint(m_Pool, a, 0.0f, 0.0f, 8.0f, 2, 1.0f);
    // The segment from a to b is 8 long, and a gets 8 / 4 = 2 as its texture length.
    EXPECT_FLOAT_EQ(m_Pool.points[a.index].textureLength, 2.0f);
    EXPECT_FLOAT_EQ(m_Pool.points[b.index].textureLength, 1.0f);
    EXPECT_EQ(m_Pool.points[a.index].next.index, b.index);
    EXPECT_EQ(StripsJoining(m_Pool.points[a.index].position, m_Pool.points[b.index].position), 1);
    // An empty link starts a new track, so b's next stays -1 and no strip joins b to c.
    const TireTrackLink c = AddTireTrackPoint(m_Pool, TireTrackLink{}, 50.0f, 0.0f, 0.0f, 2, 1.0f);
    EXPECT_EQ(m_Pool.points[b.index].next.index, -1) << "a point without a previous one starts a new track";
    EXPECT_EQ(StripsJoining(m_Pool.points[b.index].position, m_Pool.points[c.index].position), 0);
}

TEST_F(TireTrackTest, NoStripJoinsTwoTracksAfterAWrapOrAClear)
{
    // Wheel A lays a point, then the pool wraps under it: its old link now
    // names another wheel's point and must not be joined.
    const TireTrackLink wheelA = AddTireTrackPoint(m_Pool, TireTrackLink{}, 0.0f, 0.0f, 0.0f, 2, 1.0f);
    for (int i = 0; i < kTireTrackPointCount; ++i)
        AddTireTrackPoint(m_Pool, TireTrackLink{}, 500.0f, 0.0f, static_cast<float>(i), 2, 1.0f);
    const D3DXVECTOR3 stranger = m_Pool.points[wheelA.index].position;
    // The stale link from wheel A is passed in after the wrap. No strip may join the new point to
    // the stranger now at that index.
    const TireTrackLink next = AddTireTrackPoint(m_Pool, wheelA, 3.0f, 0.0f, 3.0f, 2, 1.0f);
    EXPECT_EQ(StripsJoining(stranger, m_Pool.points[next.index].position), 0);
    EXPECT_FALSE(IsTireTrackLinkLive(m_Pool, m_Pool.points[wheelA.index].next));

    // A clear between two points of one wheel.
    const TireTrackLink before = AddTireTrackPoint(m_Pool, TireTrackLink{}, 9.0f, 0.0f, 9.0f, 2, 1.0f);
    ClearTireTracks(m_Pool);
    // The clear resets the write index, so the new point lands at 0. The old link from before the
    // clear must not join anything, so no vertices are built.
    const TireTrackLink after = AddTireTrackPoint(m_Pool, before, 12.0f, 0.0f, 9.0f, 2, 1.0f);
    std::vector<SpriteVertex> v(kSpriteVertexCapacity);
    EXPECT_EQ(BuildTireTrackVertices(m_Pool, v.data(), kSpriteVertexCapacity), 0);
    EXPECT_EQ(after.index, 0);
}

TEST_F(TireTrackTest, NothingIsWrittenBeforeTheEngineLogs)
{
    // With logging off, the add returns index -1 and leaves the write index where it was.
    g_Engine.m_LoggingOn = false;
    EXPECT_EQ(AddTireTrackPoint(m_Pool, TireTrackLink{}, 1.0f, 2.0f, 3.0f, 2, 1.0f).index, -1);
    EXPECT_EQ(m_Pool.writeIndex, 0);
}

TEST(TrafficLamps, EachColourHasItsOffset)
{
    struct Case { int32_t state; float bottom, top; };
    // The square is 5.5 on a side (2.75 each way). State 0 centres it on the lamp at 100, state 1
    // at 97.5, and state 2 at 95 (92.25 to 97.75).
    const Case kCases[] = { { 0, 100.0f - 2.75f, 100.0f + 2.75f }, { 1, 97.5f - 2.75f, 97.5f + 2.75f },
                            { 2, 100.0f - 7.75f, 100.0f - 2.25f } };
    TrafficLampHead heads[3];
    for (int i = 0; i < 3; ++i)
    {
        heads[i].state = i;
        heads[i].lampCount = 1;
        heads[i].lamps[0] = D3DXVECTOR3(0.0f, 100.0f, 0.0f);
    }
    for (const Case& c : kCases)
    {
        SpriteVertex v[kMarkerVertexCapacity];
        // All three heads share one lamp position, but only the head whose state matches draws, so
        // each sweep gives exactly six vertices.
        ASSERT_EQ(BuildTrafficLampSweep(heads, 3, c.state, D3DXVECTOR3(0.0f, 100.0f, 50.0f), v), 6) << c.state;
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 6; ++i)
            low = std::min(low, v[i].position.y), high = std::max(high, v[i].position.y);
        EXPECT_NEAR(low, c.bottom, 1e-4f) << c.state;
        EXPECT_NEAR(high, c.top, 1e-4f) << c.state;
        EXPECT_NEAR(Distance(v[0].position, v[1].position), 5.5f, 1e-4f) << "a square of 5.5";
    }
}

TEST(UprightBillboards, StopAtTheMarkerLimitAndSurviveACameraAbove)
{
    // The array is static because the marker capacity is kept off the stack.
    static SpriteVertex v[kMarkerVertexCapacity];
    int32_t n = 0;
    for (int i = 0; i < 2000; ++i)
        n = AppendUprightBillboard(v, n, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 1.0f, D3DXVECTOR3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(n, 7002) << "the last quad starts below 7000 and ends inside the 7010-vertex array";
    SpriteVertex above[6];
    // The eye sits straight above the centre, so the view runs parallel to the upright axis. The
    // corners still come out finite, and the width is twice the size of 2, which is 4.
    BuildUprightBillboard(D3DXVECTOR3(1.0f, 2.0f, 3.0f), 2.0f, D3DXVECTOR3(1.0f, 50.0f, 3.0f), above);
    for (const SpriteVertex& corner : above)
        EXPECT_TRUE(std::isfinite(corner.position.x) && std::isfinite(corner.position.z));
    EXPECT_NEAR(Distance(above[0].position, above[1].position), 4.0f, 1e-4f);
}

TEST(SpectatorFlares, ShowTeammatesAndNearEnemiesOnly)
{
    struct Case { bool active, local, inEntity; int32_t team; float distance; bool showAll; bool shown; };
    const Case kCases[] = {
        { true, false, false, 1, 100.0f, false, true },  { true, true, false, 1, 100.0f, false, false },
        { true, false, true, 1, 100.0f, false, false },  { false, false, false, 1, 100.0f, false, false },
        { true, false, false, 2, 400.0f, false, true },  { true, false, false, 2, 600.0f, false, false },
        { true, false, false, 2, 600.0f, true, true },   { true, false, false, 1, 5000.0f, false, true },
    };
    for (const Case& c : kCases)
    {
        SpectatorFlarePlayer p;
        p.active = c.active, p.local = c.local, p.inEntity = c.inEntity, p.team = c.team;
        p.position = D3DXVECTOR3(c.distance, 0.0f, 0.0f);
        EXPECT_EQ(ShowSpectatorFlare(p, 1, D3DXVECTOR3(0.0f, 0.0f, 0.0f), c.showAll), c.shown)
            << "team " << c.team << " at " << c.distance;
    }
}

TEST(UnitMarkers, KindAndSizeFollowTheRules)
{
    struct Case { const char* what; int32_t team; bool dead; int32_t type; bool allied; bool controlled;
                  float distance; int32_t kind; float size; };
    // At 400 units the size is 0.3 and at 20400 it is 25.3. At 90000 it stays 25.3. The kind
    // scales that size: enemy 0.6, grenade 0.5, rocket 0.75, not allied 0.4, control point 2. Kind
    // -1 means no marker: an unallied unit while something is controlled, or a control point at 19
    // units.
    const Case kCases[] = {
        { "friend near", 2, false, 10, true, false, 400.0f, 0, 0.3f },
        { "friend far", 2, false, 10, true, false, 20400.0f, 0, 25.3f },
        { "friend beyond", 2, false, 10, true, false, 90000.0f, 0, 25.3f },
        { "enemy", 1, false, 10, true, false, 400.0f, 12, 0.6f * 0.3f },
        { "dead enemy", 1, true, 10, true, false, 400.0f, 13, 0.3f },
        { "grenade", 2, false, 83, true, false, 400.0f, 5, 0.5f * 0.3f },
        { "rocket", 2, false, 106, true, false, 400.0f, 4, 0.75f * 0.3f },
        { "not allied", 2, false, 10, false, false, 400.0f, 11, 0.4f * 0.3f },
        { "not allied, controlling", 2, false, 10, false, true, 400.0f, -1, 0.0f },
        { "control point", 2, false, 3, true, false, 400.0f, 7, 2.0f * 0.3f },
        { "control point close", 2, false, 3, true, false, 19.0f, -1, 0.0f },
    };
    // The frame is reused across rows. controlledExists is set again on each row, so rows do not
    // leak into each other.
    UnitMarkerFrame frame;
    frame.localTeam = 2;
    for (const Case& c : kCases)
    {
        UnitMarkerEntity e;
        e.present = true;
        e.team = c.team;
        e.dead = c.dead;
        e.entityType = c.type;
        e.ownerAllied = c.allied;
        e.cameraDistance = c.distance;
        frame.controlledExists = c.controlled;
        const UnitMarker m = ChooseUnitMarker(e, frame);
        EXPECT_EQ(m.kind, c.kind) << c.what;
        if (c.kind >= 0)
            EXPECT_NEAR(m.size, c.size, 1e-4f) << c.what;
    }
}

TEST(UnitMarkers, TeamColoursAndFixedColours)
{
    struct Case { int32_t kind, team; float r, g, b; };
    // Kind 0 takes its colour from the team (1 and 2), and kind 11 does too (team 3). Kinds 12 and
    // 13 share a fixed red whatever the team, and kinds 8 and 7 are fixed greys. Kind 15 is 0.2
    // plus the passed value over 99, so 9.9 gives 0.3. Alpha is always 1 in these rows.
    const Case kCases[] = {
        { 0, 1, 167 / 255.0f, 124 / 255.0f, 34 / 255.0f }, { 0, 2, 18 / 255.0f, 125 / 255.0f, 36 / 255.0f },
        { 11, 3, 28 / 255.0f, 60 / 255.0f, 104 / 255.0f }, { 12, 2, 0.6f, 0.1f, 0.1f },
        { 13, 1, 0.6f, 0.1f, 0.1f }, { 8, 1, 0.45f, 0.45f, 0.45f }, { 7, 1, 0.35f, 0.35f, 0.35f },
        { 15, 1, 0.2f + 9.9f / 99.0f, 0.2f + 9.9f / 99.0f, 0.2f + 9.9f / 99.0f },
    };
    for (const Case& c : kCases)
    {
        const D3DXVECTOR4 colour = UnitMarkerColour(c.kind, c.team, 9.9f);
        EXPECT_NEAR(colour.x, c.r, 1e-5f) << c.kind << "/" << c.team;
        EXPECT_NEAR(colour.y, c.g, 1e-5f) << c.kind << "/" << c.team;
        EXPECT_NEAR(colour.z, c.b, 1e-5f) << c.kind << "/" << c.team;
        EXPECT_EQ(colour.w, 1.0f);
    }
    // Only some kinds have a picture; kind 3 returns -1.
    EXPECT_EQ(UnitMarkerPicture(13), MARKER_PICTURE_DEAD);
    EXPECT_EQ(UnitMarkerPicture(7), MARKER_PICTURE_CONTROL_POINT);
    EXPECT_EQ(UnitMarkerPicture(11), MARKER_PICTURE_TEAM);
    EXPECT_EQ(UnitMarkerPicture(3), -1);
}

TEST(UnitMarkers, SweepsDrawEachEntityOnceAtItsPoint)
{
    // The inputs are static because they hold every entity slot, and they are reset by assignment
    // so earlier runs leave nothing behind.
    static UnitMarkerInputs in;
    in = UnitMarkerInputs();
    in.frame.localTeam = 1;
    in.eye = D3DXVECTOR3(0.0f, 0.0f, -400.0f);
    UnitMarkerEntity& soldier = in.entities[5];
    soldier.present = true;
    soldier.team = 1;
    soldier.physicsType = 2;
    soldier.cameraDistance = 400.0f;
    soldier.bone7 = D3DXVECTOR3(0.0f, 30.0f, 0.0f);
    static SpriteVertex v[kMarkerVertexCapacity];
    static UnitMarker markers[kUnitMarkerEntities];
    ChooseUnitMarkers(in, markers);
    int total = 0;
    // Summed over every kind, the one present soldier gives one quad, so no entity is drawn twice.
    for (int kind = 0; kind < kUnitMarkerKinds; ++kind)
        total += BuildUnitMarkerSweep(markers, kind, in.eye, v);
    EXPECT_EQ(total, 6);
    ASSERT_EQ(BuildUnitMarkerSweep(markers, 0, in.eye, v), 6);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 6; ++i)
        low = std::min(low, v[i].position.y), high = std::max(high, v[i].position.y);
    const float size = 0.3f;   // the factor at 400 units
    // The marker is centred 4 × size above bone7's height of 30 and reaches 10 × size each way,
    // with size 0.3 at 400 units.
    EXPECT_NEAR(low, 30.0f + 4.0f * size - 10.0f * size, 1e-4f);
    EXPECT_NEAR(high, 30.0f + 4.0f * size + 10.0f * size, 1e-4f);
    // A hidden frame makes ChooseUnitMarkers drop the marker, so the same sweep then draws
    // nothing.
    in.frame.hidden = true;
    ChooseUnitMarkers(in, markers);
    EXPECT_EQ(BuildUnitMarkerSweep(markers, 0, in.eye, v), 0);
}

TEST(ExplosionMarks, RingWrapsAfter128)
{
    ClearExplosionMarks();
    // One more mark than the ring holds wraps the write index to 1. Slot 0 then holds the last
    // mark's radius with a fresh full life.
    for (int i = 0; i < kExplosionMarkCount + 1; ++i)
        AddExplosionMark(static_cast<float>(i), 1.0f, 2.0f);
    EXPECT_EQ(g_ExplosionMarkWriteIndex, 1);
    EXPECT_EQ(g_ExplosionMarks[0].radius, static_cast<float>(kExplosionMarkCount));
    EXPECT_EQ(g_ExplosionMarks[0].remaining, kExplosionMarkLifeMs);
    // The clear resets the write index to 0 and zeroes the slots' radii.
    ClearExplosionMarks();
    EXPECT_EQ(g_ExplosionMarkWriteIndex, 0);
    EXPECT_EQ(g_ExplosionMarks[0].radius, 0.0f);
}
