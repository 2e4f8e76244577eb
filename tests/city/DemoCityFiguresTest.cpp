// The demo plan's city, laid with the demo tree's own road pieces, against
// figures recorded from the generation as it was when the road surface was
// one intersection of the city square with every triangle: the lot count,
// each lot's area and the building count. A lot is found by the lowest point
// of its outline (largest z, then smallest x), which the lot keeps however
// the clipping numbers the lots. And the same city, byte for byte, whatever
// the number of threads that cut the road surface. And a bank near its
// centre.
//
// The bounds: the surface cut tile by tile is the same surface to within a
// unit at a few corners (its paths' areas agree to 0.002%), but Clipper
// starts each path at another corner and numbers the paths otherwise.
// Cleaning a path (at 1.415) depends on the corner it starts from, which
// moves two lots' areas by up to 0.35%; the lots' order decides which random
// numbers each lot's buildings take, which moves the building count by 1.2%.
#include "tests/city/CityBuildFixture.h"

#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "engine/GameEngine.h"
#include "models/TextureBank.h"
#include "tools/fixtures/CityBuildingModels.h"
#include "tools/fixtures/EntitySet.h"
#include "tools/fixtures/RoadPieceModels.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
    struct LotFigure
    {
        float lowX, lowZ;   // the outline's lowest point
        float area;
    };

    // Seed 1000, triangulation 0.
    const int       kRecordedBuildings = 4599;
    const LotFigure kRecordedLots[] = {
        { -4569.0f, 5317.0f, 279230.0f },    { -4571.0f, 4849.0f, 6952237.5f },  { 200.0f, 4740.0f, 4624782.0f },
        { 2625.0f, 4685.0f, 5229255.0f },    { 2492.0f, 1642.0f, 491563.5f },    { -6247.0f, 5783.0f, 16392688.0f },
        { -2134.0f, 2393.0f, 5048751.5f },   { 158.0f, 2341.0f, 4341867.0f },    { 4923.0f, 533.0f, 594716.0f },
        { 7939.0f, 3080.0f, 8827372.0f },    { 6790.0f, -172.0f, 1232685.5f },   { 817.0f, -69.0f, 5032296.5f },
        { -3835.0f, -2367.0f, 4983869.0f },  { -2292.0f, -2402.0f, 5205363.0f }, { 4915.0f, -139.0f, 31637930.0f },
        { 29.0f, 8584.0f, 16289148.0f },     { -3044.0f, 4813.0f, 3296549.5f },  { 161.0f, 2927.0f, 455003.0f },
        { 4969.0f, 2231.0f, 38682.5f },      { 1898.0f, 2301.0f, 96872.0f },     { 2570.0f, 2286.0f, 2044823.0f },
        { 4783.0f, 1713.0f, 545798.0f },     { -4625.0f, 2450.0f, 5459938.5f },  { 2303.0f, 532.0f, 494579.5f },
        { 3515.0f, 801.0f, 1507153.5f },     { 117.0f, -56.0f, 101654.5f },      { -2213.0f, -16.0f, 2894555.5f },
        { -4679.0f, 26.0f, 4781630.5f },     { -2502.0f, -1868.0f, 351303.5f },  { -67.0f, -732.0f, 1912153.5f },
        { 2516.0f, -98.0f, 5275885.0f },     { -4734.0f, -2347.0f, 191733.5f },  { -8519.0f, 91.0f, 13009339.0f },
        { 75.0f, -2456.0f, 5186470.5f },     { 2461.0f, -2511.0f, 5229261.0f },  { -4927.0f, -3186.0f, 19796328.0f },
        { 151.0f, 8768.0f, 214505264.0f },
    };
    const float kLowPointTolerance = 3.0f;   // metres: cleaning may move a corner by a unit or two
    const float kLotAreaTolerance = 0.004f;
    const float kBuildingCountTolerance = 0.015f;

    CityPoint LowestPoint(const CityLot& lot)
    {
        CityPoint low = lot.points.front();
        for (const CityPoint& p : lot.points)
            if (p.z > low.z || (p.z == low.z && p.x < low.x))
                low = p;
        return low;
    }

    const CityLot* FindLot(const LotFigure& figure)
    {
        for (const CityLot& lot : g_CityLots)
        {
            const CityPoint low = LowestPoint(lot);
            if (std::fabs(low.x - figure.lowX) <= kLowPointTolerance &&
                std::fabs(low.z - figure.lowZ) <= kLowPointTolerance)
                return &lot;
        }
        return nullptr;
    }

    // Everything of the city that a thread count could change, as bytes.
    std::vector<unsigned char> CityBytes()
    {
        std::vector<unsigned char> bytes;
        auto add = [&bytes](const void* data, size_t size) {
            const unsigned char* p = static_cast<const unsigned char*>(data);
            bytes.insert(bytes.end(), p, p + size);
        };
        for (const CityLot& lot : g_CityLots)
        {
            add(lot.points.data(), lot.points.size() * sizeof(CityPoint));
            add(&lot.area, sizeof(lot.area));
            add(&lot.kind, sizeof(lot.kind));
            for (const CitySubLot& sub : lot.subLots)
                add(sub.points.data(), sub.points.size() * sizeof(CityPoint));
        }
        for (const ProceduralBuilding& b : g_ProceduralBuildings)
        {
            add(&b.x, sizeof(b.x));
            add(&b.z, sizeof(b.z));
            add(&b.angle, sizeof(b.angle));
            add(&b.typeIndex, sizeof(b.typeIndex));
        }
        return bytes;
    }

    class DemoCityFiguresTest : public CityBuildFixture
    {
    protected:
        void SetUp() override
        {
            CityBuildFixture::SetUp();
            m_pPieces.reset();   // the demo pieces come from their files
            m_SavedDescriptions.swap(g_EntityDescriptions);
            ASSERT_TRUE(WriteEntitySet());
            ASSERT_TRUE(citybuildings::WriteAll());
            ASSERT_TRUE(roadpieces::WriteAll());
            LoadAllGPUEntityModels();
            CopyDemoPlan();
        }

        void TearDown() override
        {
            g_RoadSurfaceThreads = 0;
            ReleaseEntityModels();
            g_Engine.m_TextureBank.Reset();
            m_SavedDescriptions.swap(g_EntityDescriptions);
            CityBuildFixture::TearDown();
        }

        std::vector<EntityDescription> m_SavedDescriptions;
    };
}

TEST_F(DemoCityFiguresTest, TheDemoCityKeepsItsRecordedLots)
{
    BuildWorld("City", 1000);
    ASSERT_EQ(g_CityLots.size(), std::size(kRecordedLots));
    for (const LotFigure& figure : kRecordedLots)
    {
        SCOPED_TRACE(testing::Message() << "lot at " << figure.lowX << ", " << figure.lowZ);
        const CityLot* lot = FindLot(figure);
        ASSERT_NE(lot, nullptr);
        EXPECT_NEAR(lot->area, figure.area, figure.area * kLotAreaTolerance);
    }
    ASSERT_GE(LargestLotIndex, 0);
    EXPECT_NEAR(g_CityLots[static_cast<size_t>(LargestLotIndex)].area, 214505264.0f, 214505264.0f * kLotAreaTolerance);
    const int buildings = static_cast<int>(g_ProceduralBuildings.size());
    EXPECT_NEAR(buildings, kRecordedBuildings, kRecordedBuildings * kBuildingCountTolerance);
}

TEST_F(DemoCityFiguresTest, TheCityIsTheSameByteForByteOnOneThreadAndOnMany)
{
    g_RoadSurfaceThreads = 1;
    BuildWorld("City", 1000);
    const std::vector<unsigned char> one = CityBytes();
    ASSERT_FALSE(g_CityLots.empty());
    g_RoadSurfaceThreads = 5;
    ClearProceduralCity();
    ClearRoadSystem();
    Release3DRoadVertexBuffers();
    ReleaseGroundSurfaceVertexBuffers();
    g_fRoadWidth = kInitialRoadWidth;
    BuildWorld("City", 1000);
    EXPECT_TRUE(CityBytes() == one);
}

// The demo city has only three bank candidates (large buildings within 750 of
// the centre) among its 4,500 buildings, which its seed's random tries miss.
TEST_F(DemoCityFiguresTest, TheDemoCityHasABankNearItsCentre)
{
    BuildWorld("City", 1000);
    const SpecialBuildings& s = g_SpecialBuildings;
    ASSERT_GE(s.bankIndex, 0);
    ASSERT_LT(s.bankIndex, static_cast<int>(g_ProceduralBuildings.size()));
    const ProceduralBuilding& bank = g_ProceduralBuildings[static_cast<size_t>(s.bankIndex)];
    EXPECT_LT(std::hypot(bank.x, bank.z), kBankRadius);
    EXPECT_TRUE(bank.typeIndex == 4 || bank.typeIndex == 5 || bank.typeIndex == 7) << bank.typeIndex;
    EXPECT_EQ(s.bankPosition.x, bank.x);
    EXPECT_EQ(s.bankPosition.z, bank.z);
    ASSERT_NE(bank.subLot, nullptr);
    EXPECT_EQ(bank.subLot->hasBank, 1);
}
