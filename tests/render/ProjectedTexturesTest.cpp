// The projected decals, the fog of war and the territory texture on the
// recording backend: the decal list's clamping, room and marking at the grid's
// edges; the fog pass's 60 ms rhythm, its clear colours and who reveals what,
// its red-only batches; the territory tints, the pulsing squares, the lots
// that are drawn and the buffer's room.
#include "tests/render/ProjectedTexturesFixture.h"

#include "physics/DebugLines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    const int64_t kTriangleList = D3DPT_TRIANGLELIST;
    const int64_t kRedOnly = D3DCOLORWRITEENABLE_RED;
    const int64_t kAllChannels = 15;

    // ---------------------------------------------------------------- the decal list alone

    class ProjectedDecalsTest : public testing::Test
    {
    protected:
        // Each test starts with an empty visibility grid and a foliage table whose entries all
        // hold 0x01. MarkedCells can then tell whether a decal kept an entry's other bits. The
        // global decal targets point at these two buffers, and the list is emptied so
        // triangleCount starts at 0.
        void SetUp() override
        {
            m_Saved = g_ProjectedDecalTargets;
            m_Grid.assign(size_t(kVisibilityGridSize) * kVisibilityGridSize, 0);
            m_Foliage.assign(size_t(kProjectedFoliageStride) * kProjectedFoliageStride, 0x01);
            g_ProjectedDecalTargets = { m_Grid.data(), m_Foliage.data() };
            ClearProjectedDecals();
        }
        // Restores the targets that were in place before SetUp and empties the list, so a later
        // test sees neither this test's buffers nor its decals.
        void TearDown() override
        {
            g_ProjectedDecalTargets = m_Saved;
            ClearProjectedDecals();
        }

        // Marked cells, with the check that each one's foliage entry got the
        // revealed bit and kept its other bits.
        int MarkedCells(int* firstRow, int* lastRow, int* firstColumn, int* lastColumn)
        {
            int marked = 0;
            *firstRow = *firstColumn = kVisibilityGridSize;
            *lastRow = *lastColumn = -1;
            for (int r = 0; r < kVisibilityGridSize; ++r)
                for (int c = 0; c < kVisibilityGridSize; ++c)
                {
                    const uint8_t foliage = m_Foliage[size_t(r) * kProjectedFoliageStride + c];
                    if (m_Grid[size_t(r) * kVisibilityGridSize + c] == 0)
                    {
                        // An unmarked cell must leave its foliage entry at the 0x01 that SetUp
                        // wrote.
                        EXPECT_EQ(foliage, 0x01) << r << "," << c;
                        continue;
                    }
                    // A marked cell must end as 0x21, which is 0x01 with bit 0x20 set and the
                    // original bit kept.
                    EXPECT_EQ(foliage, 0x21) << r << "," << c;
                    ++marked;
                    *firstRow = std::min(*firstRow, r), *lastRow = std::max(*lastRow, r);
                    *firstColumn = std::min(*firstColumn, c), *lastColumn = std::max(*lastColumn, c);
                }
            return marked;
        }

        ProjectedDecalTargets m_Saved = {};
        std::vector<uint8_t>  m_Grid, m_Foliage;
    };
}

// Rows follow world x and columns world z; the square is 2n cells a side
// with n = trunc(size x 512), and whatever lies past the grid is left out.
TEST_F(ProjectedDecalsTest, AMarkingDecalMarksItsSquareInsideTheGridOnly)
{
    struct Case { float x, z, size; int firstRow, lastRow, firstColumn, lastColumn; };
    // Worked case: size 0.015 gives n = trunc(7.68) = 7, so 14 rows run from 1022 - 7 to 1022 + 6.
    // At x = 25500 the centre row is 1022 + 1020 = 2042 and n = 51, so rows run from 1991 up to
    // the clip at 2047. A size of 3.0 is clamped to 1, giving n = 512 and rows 510..1533.
    const Case kCases[] = {
        { 0.0f, 0.0f, 0.015f, 1015, 1028, 1015, 1028 },          // n = 7 around cell 1022
        { 25500.0f, 0.0f, 0.1f, 1991, 2047, 971, 1072 },          // past the far x edge
        { -25500.0f, 25500.0f, 0.05f, 0, 26, 2017, 2047 },        // a corner
        { 0.0f, 0.0f, 3.0f, 510, 1533, 510, 1533 },               // size 1: n = 512
    };
    for (const Case& c : kCases)
    {
        std::fill(m_Grid.begin(), m_Grid.end(), 0);
        std::fill(m_Foliage.begin(), m_Foliage.end(), 0x01);
        // The decal takes minus z first and minus x second. Called this way, rows follow c.x and
        // columns follow c.z, as the table expects.
        AddProjectedDecal(-c.z, -c.x, c.size, 1.0f, 0.0f, true);
        int firstRow, lastRow, firstColumn, lastColumn;
        const int marked = MarkedCells(&firstRow, &lastRow, &firstColumn, &lastColumn);
        EXPECT_EQ(firstRow, c.firstRow) << c.x << "," << c.z;
        EXPECT_EQ(lastRow, c.lastRow) << c.x << "," << c.z;
        EXPECT_EQ(firstColumn, c.firstColumn) << c.x << "," << c.z;
        EXPECT_EQ(lastColumn, c.lastColumn) << c.x << "," << c.z;
        // The marked count must equal the area of the bounding box, which proves the square has no
        // holes.
        EXPECT_EQ(marked, (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1));
    }
}

TEST_F(ProjectedDecalsTest, TheSquareCarriesTheClampedSizeAndAnUnmarkedDecalMarksNothing)
{
    // The last argument is false, so this decal only goes into the list. The size of 2.5 is above
    // the clamp, and intensity 0.75 and rotation 1.25 must be copied unchanged into every vertex.
    AddProjectedDecal(-300.0f, -200.0f, 2.5f, 0.75f, 1.25f, false);
    ASSERT_EQ(g_ProjectedDecals.triangleCount, 2);
    // The decal is a unit square of two triangles: (-,-),(+,-),(-,+) and then (+,-),(+,+),(-,+).
    const float kCorners[6][2] = { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { -0.5f, 0.5f },
                                   { 0.5f, -0.5f },  { 0.5f, 0.5f },  { -0.5f, 0.5f } };
    for (int i = 0; i < 6; ++i)
    {
        const ProjectedDecalVertex& v = g_ProjectedDecals.vertices[i];
        EXPECT_EQ(v.x, kCorners[i][0]);
        EXPECT_EQ(v.z, kCorners[i][1]);
        EXPECT_EQ(v.intensity, 0.75f);
        EXPECT_EQ(v.size, 1.0f);
        EXPECT_EQ(v.rotation, 1.25f);
        // The same u and v go on all six corners: the first two arguments, each shifted by the
        // fixed offset shown, divided by the world's 51200.
        EXPECT_FLOAT_EQ(v.u, (-300.0f + 25.01220703125f) / 51200.0f);
        EXPECT_FLOAT_EQ(v.v, (-200.0f + 25.01220703125f) / 51200.0f);
    }
    // An unmarked decal must leave every grid cell at 0.
    EXPECT_EQ(std::count(m_Grid.begin(), m_Grid.end(), 1), 0);
}

// The list takes a decal only while 3 x count + 6 stays below 25000; a
// refused decal still marks its cells.
TEST_F(ProjectedDecalsTest, AFullListDropsDecalsUntilItIsEmptied)
{
    struct Case { int32_t before, after; };
    // Traced against the rule: at 8331, 3 x 8331 + 6 = 24999 is still below 25000, so the decal is
    // taken and the count becomes 8333. At 8332, 24996 + 6 = 25002, so the decal is refused and
    // the count stays.
    const Case kCases[] = { { 0, 2 }, { 8330, 8332 }, { 8331, 8333 }, { 8332, 8332 }, { 8333, 8333 } };
    for (const Case& c : kCases)
    {
        // triangleCount is set directly, so the full-list cases need no thousands of real decals.
        g_ProjectedDecals.triangleCount = c.before;
        std::fill(m_Grid.begin(), m_Grid.end(), 0);
        AddProjectedDecal(0.0f, 0.0f, 0.015f, 1.0f, 0.0f, true);
        EXPECT_EQ(g_ProjectedDecals.triangleCount, c.after) << c.before;
        // Cell 1022 is the centre of the 0.015 square, and it is marked even when the list refuses
        // the decal.
        EXPECT_EQ(m_Grid[size_t(1022) * kVisibilityGridSize + 1022], 1) << c.before;
    }
    ClearProjectedDecals();
    // Once the list is cleared, the same decal is accepted again from zero.
    AddProjectedDecal(0.0f, 0.0f, 0.015f, 1.0f, 0.0f, false);
    EXPECT_EQ(g_ProjectedDecals.triangleCount, 2);
}

// ---------------------------------------------------------------- the fog pass

namespace
{
    class FogOfWarTest : public ProjectedTexturesFixture
    {
    protected:
        // The recording backend writes every device call into a journal, and the fog tests check
        // that journal instead of pixels.
        FogOfWarTest() : ProjectedTexturesFixture(EGraphicsBackend::kRecording) {}

        CGraphicsJournal& J() { return *m_Device.Journal(); }
        // Counts only the Clear calls journaled with a first argument of 0 and target-only flags.
        int Clears() { return J().Count("Clear", { 0, D3DCLEAR_TARGET }); }
        // Following that filter, the journal holds count and flags as arguments 0 and 1, so
        // argument 2 of the last Clear is its colour.
        int64_t ClearColour() { return J().At(static_cast<size_t>(J().FindLast("Clear"))).args[2]; }
        // The default of false matches the game's path, which is already inside a scene.
        // TheEditorsUpdateBracketsItselfInAScene passes true.
        void Update(bool beginScene = false) { RenderProjectiveTextures(&g_Engine, beginScene); }

        // The grid cell under a world point.
        uint8_t CellAt(float x, float z) const
        {
            // Each cell covers 25 m and world 0 falls on cell 1023. For example, x = 20000 gives
            // 800 + 1023 = 1823. The row comes from x and the column from z.
            return Cell(static_cast<int>(x / 25.0f + 1023.0f), static_cast<int>(z / 25.0f + 1023.0f));
        }
    };
}

TEST_F(FogOfWarTest, TwoUpdatesWithin60MillisecondsRenderOnce)
{
    // The first update always renders, so exactly one target clear appears.
    Update();
    EXPECT_EQ(Clears(), 1);
    // At 59 ms after that render, the pass is skipped.
    m_Clock.m_Now += 59.0;
    Update();
    EXPECT_EQ(Clears(), 1);
    // At 60 ms in total the pass renders again, so the pass needs at least 60 ms since its last
    // render.
    m_Clock.m_Now += 1.0;
    Update();
    EXPECT_EQ(Clears(), 2);
}

TEST_F(FogOfWarTest, OutsideTheStrategyViewTheGridIsAllVisibleAndRedIsOne)
{
    const struct { const char* why; void (*set)(FogOfWarInputs&); } kCases[] = {
        { "a unit is controlled", [](FogOfWarInputs& in) { in.strategyView = false; } },
        { "the world editor", [](FogOfWarInputs& in) { in.editor = true; } },
        { "spectating", [](FogOfWarInputs& in) { in.spectating = true; } },
        { "an indoor level", [](FogOfWarInputs& in) { in.indoorLevel = true; } },
        { "an arena level", [](FogOfWarInputs& in) { in.arenaLevel = true; } },
    };
    // A local unit stands at the origin, so it is the flags alone, and not an empty map, that turn
    // the fog off.
    SetUnits({ Ours(0.0f, 0.0f) });
    // The fixture's strategy-view inputs are kept here, and each case starts from them with only
    // its own flag changed.
    const FogOfWarInputs strategy = g_FogOfWarInputs;
    for (const auto& c : kCases)
    {
        g_FogOfWarInputs = strategy;
        c.set(g_FogOfWarInputs);
        // Daylight 1 would clear red to 0x2C in the fog. A clear of 0xFF therefore shows that
        // these cases ignore daylight.
        g_FogOfWarInputs.daylight = 1.0f;
        // The grid is zeroed first, so a full count of 1s proves the pass itself set every cell.
        std::fill(m_Grid.begin(), m_Grid.end(), 0);
        J().Clear();
        // The clock is moved past the 60 ms throttle so that each case renders.
        m_Clock.m_Now += 60.0;
        Update();
        EXPECT_EQ(ClearColour(), 0x00FFFF00) << c.why;
        EXPECT_EQ(CountCells(1), kVisibilityGridSize * kVisibilityGridSize) << c.why;
        EXPECT_EQ(J().Count("DrawPrimitiveUP"), 0) << c.why;
        EXPECT_EQ(J().Count("EffectSetTechnique:GPUTerrainFogOfWar"), 0) << c.why;
    }
}

// Red falls with the daylight (the fog is darker by day than the lit
// ground); green is 1, blue and alpha 0.
TEST_F(FogOfWarTest, TheFogsClearColourFollowsTheDaylight)
{
    // Red falls from 0xFF at night to 0x2C at full daylight, with 0xCA at a quarter. Green stays
    // 0xFF, and blue and alpha stay 0.
    const struct { float daylight; int64_t colour; } kCases[] = {
        { 0.0f, 0x00FFFF00 }, { 0.25f, 0x00CAFF00 }, { 1.0f, 0x002CFF00 },
    };
    for (const auto& c : kCases)
    {
        g_FogOfWarInputs.daylight = c.daylight;
        // The clock moves past the throttle so each daylight value gets its own render.
        m_Clock.m_Now += 60.0;
        Update();
        EXPECT_EQ(ClearColour(), c.colour) << c.daylight;
    }
    // No unit stands near (20000, 20000), so that cell shows the fogged 0 the pass clears the grid
    // to.
    EXPECT_EQ(CellAt(20000.0f, 20000.0f), 0);   // the grid is cleared to the fog
}

TEST_F(FogOfWarTest, TheDecalsAreDrawnRedOnlyWithTheProjectedDeclarationAndEverythingIsPutBack)
{
    IDirect3DDevice9* d = m_Device.Device();
    // The target and depth surface are saved here, to check that the pass puts them back.
    IDirect3DSurface9 *target = nullptr, *depth = nullptr;
    d->GetRenderTarget(0, &target);
    d->GetDepthStencilSurface(&depth);
    SetUnits({ Ours(100.0f, 100.0f) });
    Update();
    // Four triangles means the origin's fixed reveal and the one unit, two triangles each. The
    // 28-byte stride matches the seven float fields of ProjectedDecalVertex that the decal test
    // reads.
    const int draw = J().Find("DrawPrimitiveUP", { kTriangleList, 4, 28 });
    ASSERT_GE(draw, 0) << J().Dump();
    const int redOnly = J().Find("SetRenderState", { D3DRS_COLORWRITEENABLE, kRedOnly });
    // The search for the all-channel write mask and for the standard declaration starts after the
    // draw, so the restores must come after it.
    const int allAgain = J().Find("SetRenderState", { D3DRS_COLORWRITEENABLE, kAllChannels }, draw);
    const int projected = J().Find("SetVertexDeclaration", { JournalObject(g_Terrain.m_pProjectedDecl) });
    const int standard = J().Find("SetVertexDeclaration", { JournalObject(g_Terrain.m_pStandardDecl) }, draw);
    const int technique = J().Find("EffectSetTechnique:GPUTerrainFogOfWar");
    // Order required: projected declaration, red-only writes, fog technique, draw, all channels
    // again, standard declaration.
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ projected, redOnly, technique, draw, allAgain, standard }))
        << J().Dump();
    // The effect must receive a world scale factor of 2 and the spotlight projective texture as
    // its map.
    EXPECT_GE(J().Find("EffectSet:gDecalWorldScaleFactor", { JournalFloat(2.0f) }), 0);
    EXPECT_GE(J().Find("EffectSet:ColorRGB_HeightA_Map",
                       { JournalObject(g_pProjectiveTextures[PROJECTIVE_TEXTURE_SPOTLIGHT]) }),
              0);
    IDirect3DSurface9 *after = nullptr, *afterDepth = nullptr;
    d->GetRenderTarget(0, &after);
    d->GetDepthStencilSurface(&afterDepth);
    EXPECT_EQ(after, target);
    EXPECT_EQ(afterDepth, depth);
    // GetRenderTarget and GetDepthStencilSurface each add a reference, so every non-null surface
    // is released once.
    for (IDirect3DSurface9* s : { target, depth, after, afterDepth })
        if (s != nullptr)
            s->Release();
    // When called with false, the pass relies on the caller's scene and opens none of its own.
    EXPECT_EQ(J().Count("BeginScene"), 0);
}

TEST_F(FogOfWarTest, TheEditorsUpdateBracketsItselfInAScene)
{
    // With true, the Clear must sit between the pass's own BeginScene and the last EndScene.
    Update(true);
    const int begin = J().Find("BeginScene");
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ begin, J().Find("Clear"), J().FindLast("EndScene") })) << J().Dump();
}

// Each unit adds two triangles; the list is drawn whenever it holds 8331 or
// more, and the rest after the last unit.
TEST_F(FogOfWarTest, ManyDecalsAreDrawnInBatches)
{
    std::vector<ProjectedUnit> units;
    // There are 4200 units on a 60 x 70 layout, 500 m apart along x and 300 m along z, all well
    // inside the world.
    for (int i = 0; i < 4200; ++i)
        units.push_back(Ours(float(i % 60) * 500.0f - 15000.0f, float(i / 60) * 300.0f - 10000.0f));
    SetUnits(units);
    Update();
    // Worked case: the origin's 2 triangles plus 4164 units make 8330, below 8331. The 4165th unit
    // brings the list to 8332, which is flushed. The remaining 35 units give 70 more triangles.
    EXPECT_EQ(J().Count("DrawPrimitiveUP"), 2) << J().Dump();
    EXPECT_EQ(J().Count("DrawPrimitiveUP", { kTriangleList, 8332, 28 }), 1);   // the origin's two and 4165 units
    EXPECT_EQ(J().Count("DrawPrimitiveUP", { kTriangleList, 70, 28 }), 1);
}

TEST_F(FogOfWarTest, OnlyTheLocalTeamsLivingUnitsAndTheRevealMarkersReveal)
{
    // Every unit stands at z = 12000, and the units are 5000 m apart along x, so even the widest
    // reach of 76 cells (1900 m) leaves each square apart from the others.
    auto unit = [](float x, bool ours, int health, bool noTeam, int type, int physics) {
        ProjectedUnit u = Ours(x, 12000.0f, physics);
        u.localTeam = ours, u.health = health, u.noTeam = noTeam, u.type = type;
        return u;
    };
    struct Case { const char* what; ProjectedUnit unit; int reach; };   // cells revealed on each side
    // A reveal marker has no team, no health and type 41. The same type with a team reveals
    // nothing, and neither does a teamless unit of type 40.
    const Case kCases[] = {
        { "a soldier", unit(-20000.0f, true, 100, false, 10, 2), 7 },
        { "a dead soldier", unit(-15000.0f, true, 0, false, 10, 2), 0 },
        { "an enemy", unit(-10000.0f, false, 100, false, 10, 2), 0 },
        { "a tank", unit(-5000.0f, true, 100, false, 12, 3), 38 },
        { "a boat", unit(0.0f, true, 100, false, 13, 7), 38 },
        { "a helicopter", unit(5000.0f, true, 100, false, 14, 5), 76 },
        { "a reveal marker", unit(10000.0f, false, 0, true, 41, 1), 26 },
        { "a marker of a team", unit(15000.0f, false, 100, false, 41, 1), 0 },
        { "a teamless prop", unit(20000.0f, false, 100, true, 40, 1), 0 },
    };
    std::vector<ProjectedUnit> units;
    for (const Case& c : kCases)
        units.push_back(c.unit);
    SetUnits(units);
    Update();
    for (const Case& c : kCases)
    {
        const float x = c.unit.position.x;
        EXPECT_EQ(CellAt(x, 12000.0f), c.reach > 0 ? 1 : 0) << c.what;
        if (c.reach > 0)
        {
            // The check allows two cells of slack on each side. For the tank (reach 38), the cell
            // 900 m out must be lit and the one 1000 m out dark.
            EXPECT_EQ(CellAt(x, 12000.0f + (c.reach - 2) * 25.0f), 1) << c.what;
            EXPECT_EQ(CellAt(x, 12000.0f + (c.reach + 2) * 25.0f), 0) << c.what;
        }
    }
}

// Gang War reveals the local team's headquarters until the round ends; the
// other modes, and the ended round, reveal the land around the origin.
TEST_F(FogOfWarTest, TheFixedRevealFollowsTheModeTheRoundAndTheHeadquarters)
{
    // The headquarters lies well outside the origin's square, so the two reveals can be checked
    // apart.
    const D3DXVECTOR3 hq(10000.0f, 1523.5f, -8000.0f);
    struct Case { const char* what; bool gangWar, ended, headquarters, origin, atHeadquarters; };
    const Case kCases[] = {
        { "vigilante", false, false, true, true, false },
        { "gang war", true, false, true, false, true },
        { "gang war without a headquarters", true, false, false, false, false },
        { "gang war, ended", true, true, true, true, false },
    };
    for (const Case& c : kCases)
    {
        g_FogOfWarInputs.gangWar = c.gangWar;
        g_FogOfWarInputs.roundEnded = c.ended;
        g_FogOfWarInputs.headquarters = c.headquarters;
        g_FogOfWarInputs.headquartersPosition = hq;
        // The clock moves past the throttle so that each case renders with its own mode.
        m_Clock.m_Now += 60.0;
        Update();
        // The origin's size 0.225 gives n = trunc(115.2) = 115 cells, or 2875 m. Here 2500 m is
        // 100 cells out, so it lies inside that square.
        EXPECT_EQ(CellAt(2500.0f, -2500.0f), c.origin ? 1 : 0) << c.what;   // inside 0.225's square
        EXPECT_EQ(CellAt(hq.x + 500.0f, hq.z), c.atHeadquarters ? 1 : 0) << c.what;
        // The headquarters reveal uses size 0.045, so n = 23 cells, or 575 m. That puts 500 m
        // inside the square and 700 m outside it.
        EXPECT_EQ(CellAt(hq.x + 700.0f, hq.z), 0) << c.what;               // past 0.045's square
    }
}

TEST_F(FogOfWarTest, NothingIsDrawnWithoutTheTerrainEffectTheTargetOrTheObjectEffect)
{
    const struct { const char* what; void (*set)(); } kCases[] = {
        { "no terrain effect", [] { g_FogOfWarInputs.terrainEffect = nullptr; } },
        { "no object effect", [] { g_FogOfWarInputs.robotEffect = false; } },
    };
    for (const auto& c : kCases)
    {
        // The effect is saved before the case changes it. Both inputs are restored after the case,
        // so the next case differs in one input only.
        ID3DXEffect* effect = g_FogOfWarInputs.terrainEffect;
        c.set();
        m_Clock.m_Now += 60.0;
        Update();
        // Not even the target clear may run when either effect is missing.
        EXPECT_EQ(Clears(), 0) << c.what;
        g_FogOfWarInputs.terrainEffect = effect;
        g_FogOfWarInputs.robotEffect = true;
    }
    // Every cell still holds 7, the value the grid had before these runs, so neither skipped run
    // wrote to it.
    EXPECT_EQ(CountCells(7), kVisibilityGridSize * kVisibilityGridSize);   // the grid untouched
}

// ---------------------------------------------------------------- the territory texture

namespace
{
    // Four square lots of two triangles each around x = 1000 x index.
    uint8_t s_Owners[1001];
    // Lots outside 0..1000 read as owner 255, the unowned value, rather than reading past the
    // table.
    uint8_t Owner(int32_t lot) { return lot >= 0 && lot <= 1000 ? s_Owners[lot] : 255; }
    int32_t TwoTriangles(int32_t) { return 2; }
    // Lot k starts at x = 1000k. Triangle 0 has corners (x,0),(x+100,0),(x,100), and triangle 1
    // has (x,0),(x+100,100),(x,100).
    void    Square(int32_t lot, int32_t triangle, float corners[6])
    {
        const float x = 1000.0f * lot, a = triangle == 0 ? 0.0f : 100.0f;
        const float points[6] = { x, 0.0f, x + 100.0f, a, x, 100.0f };
        std::copy(points, points + 6, corners);
    }

    class TerritoryTextureTest : public ProjectedTexturesFixture
    {
    protected:
        TerritoryTextureTest() : ProjectedTexturesFixture(EGraphicsBackend::kRecording) {}

        void SetUp() override
        {
            // The fixture's SetUp runs first. Then every lot is reset to unowned, so each test
            // states its own owners.
            ProjectedTexturesFixture::SetUp();
            std::fill(std::begin(s_Owners), std::end(s_Owners), uint8_t(255));
            TerritoryInputs& in = g_TerritoryInputs;
            in.lotOwner = Owner;
            in.lotTriangleCount = TwoTriangles;
            in.lotTriangle = Square;
        }

        CGraphicsJournal& J() { return *m_Device.Journal(); }

        // Renders the territory pass and copies the vertex list it filled, taking count vertices
        // from GetTerritoryVertices.
        std::vector<LineVertex> Drawn()
        {
            g_Engine.RenderProjectedTerritoryTexture();
            int32_t count = 0;
            const LineVertex* v = GetTerritoryVertices(&count);
            return std::vector<LineVertex>(v, v + count);
        }

        static ProjectedUnit Police(int32_t type, bool enabled, float pulse)
        {
            // Each police unit stands at (300, -200), away from the lots, and is not on the local
            // team.
            ProjectedUnit unit = Ours(300.0f, -200.0f);
            unit.localTeam = false;
            unit.type = type, unit.enabled = enabled, unit.pulse = pulse;
            return unit;
        }
    };

    void ExpectColour(const D3DXCOLOR& c, float r, float g, float b, float a, const char* what)
    {
        EXPECT_NEAR(c.r, r, 1.0e-5f) << what;
        EXPECT_NEAR(c.g, g, 1.0e-5f) << what;
        EXPECT_NEAR(c.b, b, 1.0e-5f) << what;
        // Alpha is compared exactly, because the tint's alpha is 1.
        EXPECT_EQ(c.a, a) << what;
    }
}

TEST_F(TerritoryTextureTest, TheTintFollowsTheOwnerAndAnyOtherLotIsAGreyThatCyclesWithTheClock)
{
    s_Owners[0] = 0, s_Owners[1] = 1, s_Owners[2] = 2, s_Owners[1000] = 1;
    struct Case { const char* what; int32_t lot; float clock, r, g, b; };
    // Unowned lots are grey at a quarter strength. The grey is 128 of 255 at clock 0 and 168 at
    // clock 10.
    const float kGrey0 = 128.0f / 255.0f * 0.25f, kGrey10 = 168.0f / 255.0f * 0.25f;
    const Case kCases[] = {
        { "team 0", 0, 0.0f, 0.0f, 0.0f, 0.25f },
        { "team 1", 1, 0.0f, 0.12549f, 0.12549f, 0.0f },
        { "team 2", 2, 0.0f, 0.0f, 0.25f, 0.0f },
        { "no owner", 3, 0.0f, kGrey0, kGrey0, kGrey0 },
        { "no owner, later", 3, 10.0f, kGrey10, kGrey10, kGrey10 },
        { "past the owner table", 1000, 0.0f, kGrey0, kGrey0, kGrey0 },
        { "a negative lot", -1, 0.0f, kGrey0, kGrey0, kGrey0 },
    };
    for (const Case& c : kCases)
    {
        g_Engine.m_Clock1 = c.clock;
        D3DXCOLOR colour;
        // GetTerritoryTintColor fills the colour and returns the same pointer it was given.
        EXPECT_EQ(GetTerritoryTintColor(c.lot, &colour), &colour);
        ExpectColour(colour, c.r, c.g, c.b, 1.0f, c.what);
    }
}

TEST_F(TerritoryTextureTest, GangWarDrawsTheOwnedLotsButNeverTheLargest)
{
    // Lot 2 is unowned and lot 1 is the largest lot. Only lots 0 and 3 should be drawn, even
    // though lot 1 has an owner.
    s_Owners[0] = 1, s_Owners[1] = 1, s_Owners[2] = 255, s_Owners[3] = 0;
    g_TerritoryInputs.lotCount = 4;
    g_TerritoryInputs.largestLot = 1;
    g_TerritoryInputs.gangWar = true;
    std::vector<LineVertex> v = Drawn();
    // Two lots, each with 2 triangles of 3 vertices, make 12 vertices.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].m_vPosition.x, 0.0f);       // lot 0
    EXPECT_EQ(v[6].m_vPosition.x, 3000.0f);    // lot 3
    EXPECT_EQ(v[0].m_Colour, 0xFF202000u);     // team 1's tint
    EXPECT_EQ(v[6].m_Colour, 0xFF000040u);     // team 0's tint
    for (const LineVertex& vertex : v)
    {
        EXPECT_EQ(vertex.m_vPosition.y, 1523.5f);
        EXPECT_EQ(vertex.m_TexCoords[0], D3DXVECTOR2(0.5f, 0.5f));
    }
    // The draw holds 4 triangles with a 52-byte stride, after a clear to opaque black.
    EXPECT_EQ(J().Count("DrawPrimitiveUP", { kTriangleList, 4, 52 }), 1);
    EXPECT_GE(J().Find("EffectSetTechnique:GPUTerrainGangTerritory"), 0);
    EXPECT_GE(J().Find("Clear", { 0, D3DCLEAR_TARGET, 0xFF000000 }), 0);

    g_TerritoryInputs.gangWar = false;
    J().Clear();
    // Without gang war no lot is drawn, and with no police unit set the list stays empty.
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(J().Count("DrawPrimitiveUP"), 0);
}

// k = 64 - 32 x daylight; the square is blue of trunc(|pulse| x k) while the
// pulse is negative and red of it otherwise, for enabled cars and vans only.
TEST_F(TerritoryTextureTest, PoliceSquaresPulseBlueAndRed)
{
    struct Case { const char* what; ProjectedUnit unit; float daylight; bool drawn; D3DCOLOR colour; };
    // Worked cases: at night k = 64, and -0.5 gives blue 32 (0x20). By day k = 32, and 0.75 gives
    // red 24 (0x18). At dusk k = 48, and -1 gives blue 0x30. A pulse of 0 is not negative, so it
    // gives red 0.
    const Case kCases[] = {
        { "car, negative, night", Police(177, true, -0.5f), 0.0f, true, 0xFF000020 },
        { "van, positive, day", Police(181, true, 0.75f), 1.0f, true, 0xFF180000 },
        { "car, full swing, dusk", Police(177, true, -1.0f), 0.5f, true, 0xFF000030 },
        { "car at rest", Police(177, true, 0.0f), 0.0f, true, 0xFF000000 },
        { "car without its siren", Police(177, false, 0.75f), 0.0f, false, 0 },
        { "another vehicle", Police(50, true, 0.75f), 0.0f, false, 0 },
    };
    for (const Case& c : kCases)
    {
        SetUnits({ c.unit });
        g_TerritoryInputs.daylight = c.daylight;
        const std::vector<LineVertex> v = Drawn();
        // A drawn square is two triangles, so 6 vertices.
        ASSERT_EQ(v.size(), c.drawn ? 6u : 0u) << c.what;
        if (!c.drawn)
            continue;
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (const LineVertex& vertex : v)
        {
            EXPECT_EQ(vertex.m_Colour, c.colour) << c.what;
            minX = std::min(minX, vertex.m_vPosition.x), maxX = std::max(maxX, vertex.m_vPosition.x);
            minZ = std::min(minZ, vertex.m_vPosition.z), maxZ = std::max(maxZ, vertex.m_vPosition.z);
        }
        // The square reaches 64 m on each side of (300, -200), so it is 128 m across.
        EXPECT_EQ(minX, 236.0f) << c.what;
        EXPECT_EQ(maxX, 364.0f) << c.what;
        EXPECT_EQ(minZ, -264.0f) << c.what;
        EXPECT_EQ(maxZ, -136.0f) << c.what;
    }
}

// 3833 squares fill 22998 of the 23000 vertices: neither a further square
// nor a lot's triangle fits whole, and none is written past the end.
TEST_F(TerritoryTextureTest, TheBufferTakesOnlyWholePrimitives)
{
    // 3833 squares of 6 vertices fill 22998. One more square would need 23004, and the lot's one
    // triangle would need 23001, so neither is written.
    SetUnits(std::vector<ProjectedUnit>(3834, Police(177, true, 0.5f)));
    g_TerritoryInputs.gangWar = true;
    g_TerritoryInputs.lotCount = 1;
    s_Owners[0] = 2;
    EXPECT_EQ(Drawn().size(), 22998u);
    // 22998 vertices make 7666 triangles, all in a single draw.
    EXPECT_EQ(J().Count("DrawPrimitiveUP", { kTriangleList, 7666, 52 }), 1);

    SetUnits(std::vector<ProjectedUnit>(3833, Police(177, true, 0.5f)));
    g_TerritoryInputs.lotCount = 0;
    // Without the extra square and the lot, 3833 squares still give 22998 vertices, so the first
    // run dropped only what did not fit.
    EXPECT_EQ(Drawn().size(), 22998u);
}

TEST_F(TerritoryTextureTest, AMissingTargetIsLoggedAndTheDeviceLeftAsItWas)
{
    // With the territory texture released and nulled, the pass cannot get its surface, so it has
    // to log and stop.
    g_Engine.m_pTerritoryLightingTexture->Release();
    g_Engine.m_pTerritoryLightingTexture = nullptr;
    SetUnits({ Police(177, true, 0.5f) });
    IDirect3DSurface9* before = nullptr;
    m_Device.Device()->GetRenderTarget(0, &before);
    g_Engine.RenderProjectedTerritoryTexture();
    EXPECT_NE(Log().find("GetSurfaceLevel() in CGameEngine::RenderProjectedTerritoryTexture()"), std::string::npos)
        << Log();
    EXPECT_EQ(J().Count("DrawPrimitiveUP"), 0);
    IDirect3DSurface9* after = nullptr;
    m_Device.Device()->GetRenderTarget(0, &after);
    // The pass must not have changed the render target before it gave up.
    EXPECT_EQ(after, before);
    // Both GetRenderTarget calls added a reference, and each is released here.
    before->Release();
    after->Release();
}
