// Sub-lots, buildings, parks and special buildings on lots and buildings
// that each test lays out itself.
#include "tests/city/CityBuildFixture.h"

#include "platform/system/Random.h"

#include <cmath>
#include <cstring>

namespace
{
    // A rectangular lot as the lot cutter leaves it: its bounds widened by
    // 5, its centre and area.
    CityLot MakeLot(float x0, float z0, float width, float height)
    {
        // Zero-initialized, so the sub-lots, cross streets, kind and counts the test does not set
        // start empty or zero.
        CityLot lot = {};
        lot.points = { { x0, z0 }, { x0 + width, z0 }, { x0 + width, z0 + height }, { x0, z0 + height } };
        // The bounds are widened by kLotBoundsMargin on every side, so the centre is the
        // rectangle's own centre, while the area is the plain width times height.
        ComputeOutlineBounds(lot.points, kLotBoundsMargin, &lot.minX, &lot.minZ, &lot.maxX, &lot.maxZ);
        lot.centerX = (lot.minX + lot.maxX) / 2;
        lot.centerZ = (lot.minZ + lot.maxZ) / 2;
        lot.area = width * height;
        return lot;
    }

    CitySubLot MakeSubLot(float x0, float z0, float side)
    {
        CitySubLot sub = {};
        sub.points = { { x0, z0 }, { x0 + side, z0 }, { x0 + side, z0 + side }, { x0, z0 + side } };
        sub.area = side * side;
        return sub;
    }

    ProceduralBuilding Building(int typeIndex, float x, float z)
    {
        ProceduralBuilding b = {};
        b.x = x;
        b.y = kCityGroundHeight;
        b.z = z;
        b.typeIndex = typeIndex;
        // The footprint from the type table sets every scale component, so the building's side in
        // every axis is that footprint.
        const float side = kBuildingTypeTable[typeIndex].footprint;
        b.scale = D3DXVECTOR3(side, side, side);
        return b;
    }

    // Lots whose centre lines cut them into four sub-lots of 200 (or 201)
    // by 210: 42000 (or 42210) square metres each. Far from the centre, so
    // only small buildings stand in them.
    const float kExactWidth = 460.0f, kLargerWidth = 462.0f, kLotHeight = 480.0f;
}

using ProceduralBuildingsTest = CityBuildFixture;

TEST_F(ProceduralBuildingsTest, CrossStreetsRunThroughTheCentreEvery340Units)
{
    struct Case
    {
        float              widenedWidth;
        std::vector<float> offsets;   // of the streets along z from the centre, in order
    };
    const Case kCases[] = {
        { 680.0f, { 0.0f } },                                  // w / 2 = 340 is not above 340
        { 700.0f, { 0.0f, -340.0f, 340.0f } },                 // 680 is not below 350
        { 1400.0f, { 0.0f, -340.0f, 340.0f, -680.0f, 680.0f } },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.widenedWidth);
        // The margin on both sides is taken off first, so the widened bounds come out exactly
        // widenedWidth wide.
        CityLot lot = MakeLot(1000.0f, 0.0f, c.widenedWidth - 2 * kLotBoundsMargin, 300.0f);
        AddCrossStreets(&lot);
        // There is one street more than the offsets, because the street across the lot at centreZ
        // comes last.
        ASSERT_EQ(lot.crossStreets.size(), c.offsets.size() + 1);
        for (size_t i = 0; i < c.offsets.size(); ++i)
        {
            const CrossStreet& s = lot.crossStreets[i];
            EXPECT_FLOAT_EQ(s.x1, lot.centerX + c.offsets[i]);
            EXPECT_FLOAT_EQ(s.x2, s.x1);
            // Streets along z run from the widened maxZ down to minZ.
            EXPECT_FLOAT_EQ(s.z1, lot.maxZ);
            EXPECT_FLOAT_EQ(s.z2, lot.minZ);
            EXPECT_FLOAT_EQ(s.halfWidth, kCrossStreetHalfWidth);
        }
        const CrossStreet& across = lot.crossStreets.back();
        EXPECT_FLOAT_EQ(across.z1, lot.centerZ);
        EXPECT_FLOAT_EQ(across.x1, lot.maxX);
        EXPECT_FLOAT_EQ(across.x2, lot.minX);
    }
}

TEST_F(ProceduralBuildingsTest, ABuildingStandsOnlyWhereItsWholeFootprintFits)
{
    struct Case
    {
        float x;
        bool  placed;
    };
    // Type 0 is 67.95 square: at x = 60 its corners reach 93.975, at 70 they poke out.
    const Case kCases[] = { { 50.0f, true }, { 60.0f, true }, { 70.0f, false }, { 30.0f, false } };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.x);
        // Cleared on every pass, so the count after the call shows whether this call added a
        // building.
        g_ProceduralBuildings.clear();
        // z = 50 centres the building across the 100 square, so only x decides. With a half side
        // of 33.975, x = 30 reaches -3.975 and fails on the left edge.
        CitySubLot sub = MakeSubLot(0.0f, 0.0f, 100.0f);
        EXPECT_EQ(TryPlaceBuilding(0, c.x, kCityGroundHeight, 50.0f, &sub), c.placed);
        EXPECT_EQ(g_ProceduralBuildings.size(), c.placed ? 1u : 0u);
        EXPECT_EQ(sub.buildingCount, c.placed ? 1 : 0);
    }
    ASSERT_EQ(g_ProceduralBuildings.size(), 0u);

    // No sub-lot, or one without an area: refused without a random draw.
    CitySubLot line = {};
    line.points = { { 0, 0 }, { 100, 0 } };
    // The seed is reset and the next draw compared, which proves that neither refusal used a
    // random number.
    sys::srand(77);
    EXPECT_FALSE(TryPlaceBuilding(0, 50.0f, kCityGroundHeight, 0.0f, &line));
    EXPECT_FALSE(TryPlaceBuilding(0, 50.0f, kCityGroundHeight, 0.0f, nullptr));
    const int next = sys::rand();
    sys::srand(77);
    EXPECT_EQ(next, sys::rand());
}

TEST_F(ProceduralBuildingsTest, SpacingRulesOfTowersAndTownhouses)
{
    struct Case
    {
        int   typeIndex;
        float x;
        bool  placed;
        bool  substituted;   // placed as type 0 or 1 instead
    };
    // A distance equal to the limit counts as too close: a tower at 500 is refused and one at
    // 500.5 is placed, and a townhouse at 125 is swapped for a small type.
    const Case kCases[] = {
        { 6, 500.0f, false, false },   // a tower (197) within 500 of another
        { 6, 500.5f, true, false },
        { 2, 125.0f, true, true },     // a townhouse (193) within 125 of another
        { 2, 125.5f, true, false },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.x);
        // The existing building is of the same type and stands at the origin, so x alone is the
        // distance between the two.
        g_ProceduralBuildings = { Building(c.typeIndex, 0.0f, 0.0f) };
        // The 4000 square sub-lot is large enough that the fit never decides a case.
        CitySubLot sub = MakeSubLot(-2000.0f, -2000.0f, 4000.0f);
        EXPECT_EQ(TryPlaceBuilding(c.typeIndex, c.x, kCityGroundHeight, 0.0f, &sub), c.placed);
        if (!c.placed)
            continue;
        ASSERT_EQ(g_ProceduralBuildings.size(), 2u);
        const int placedType = g_ProceduralBuildings[1].typeIndex;
        if (c.substituted)
            EXPECT_TRUE(placedType == 0 || placedType == 1) << placedType;
        else
            EXPECT_EQ(placedType, c.typeIndex);
    }
}

TEST_F(ProceduralBuildingsTest, SubLotsOfExactly42000SquareMetresStayEmptyAndTheirLotBecomesAPark)
{
    // The lots differ only in width, so it is the sub-lot area of exactly 42000 that makes the
    // first a park. The park gets neither buildings nor cross streets, while the larger lot gets
    // both.
    g_CityLots = { MakeLot(5000.0f, 0.0f, kExactWidth, kLotHeight), MakeLot(6000.0f, 0.0f, kLargerWidth, kLotHeight) };
    GenerateBuildingMarkersAndNodes();
    const CityLot& exact = g_CityLots[0];
    const CityLot& larger = g_CityLots[1];
    ASSERT_EQ(exact.subLots.size(), 4u);
    ASSERT_EQ(larger.subLots.size(), 4u);
    for (const CitySubLot& sub : exact.subLots)
    {
        EXPECT_FLOAT_EQ(sub.area, 42000.0f);
        EXPECT_EQ(sub.buildingCount, 0);
    }
    EXPECT_EQ(exact.kind, kCityLotKindPark);
    EXPECT_TRUE(exact.crossStreets.empty());
    EXPECT_EQ(larger.kind, kCityLotKindOrdinary);
    EXPECT_GT(larger.buildingCount, 0);
    EXPECT_FALSE(larger.crossStreets.empty());
    // The sub-lots' building counts must add up to the lot's own count.
    int counted = 0;
    for (const CitySubLot& sub : larger.subLots)
        counted += sub.buildingCount;
    EXPECT_EQ(counted, larger.buildingCount);
    EXPECT_TRUE(HasLineStartingWith(TakeLines(), "Turning lot 0 into a park!"));
}

TEST_F(ProceduralBuildingsTest, Lot17IsAParkWhenTheCityHasEnoughLots)
{
    struct Case
    {
        int lots;
        int parks;   // among lots that could hold buildings
    };
    // The lots stand 600 apart along x, each wide enough to hold buildings. Only when there are
    // more lots than kParkLotIndex does that lot become a park, so 18 lots give one park and 17 or
    // 14 give none.
    const Case kCases[] = { { 18, 1 }, { 17, 0 }, { 14, 0 } };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.lots);
        g_CityLots.clear();
        g_ProceduralBuildings.clear();
        for (int i = 0; i < c.lots; ++i)
            g_CityLots.push_back(MakeLot(5000.0f + 600.0f * i, 0.0f, kLargerWidth, kLotHeight));
        GenerateBuildingMarkersAndNodes();
        int parks = 0;
        for (const CityLot& lot : g_CityLots)
            parks += lot.kind == kCityLotKindPark ? 1 : 0;
        EXPECT_EQ(parks, c.parks);
        if (c.lots > kParkLotIndex)
        {
            const CityLot& park = g_CityLots[kParkLotIndex];
            EXPECT_EQ(park.kind, kCityLotKindPark);
            EXPECT_EQ(park.buildingCount, 0);
            EXPECT_EQ(park.subLots.size(), 4u);   // a park keeps its sub-lots
            // The lots lie side by side along x, so a building's x alone shows whether it falls
            // within the park's widened bounds.
            for (const ProceduralBuilding& b : g_ProceduralBuildings)
                EXPECT_FALSE(b.x > park.minX && b.x < park.maxX);
        }
    }
}

TEST_F(ProceduralBuildingsTest, SpecialPlacementNeedsBuildingsAndEndsWithoutOne)
{
    // No building at all: nothing to draw from.
    g_SpecialBuildings.bankIndex = 5;
    PlaceSpecialBuildings();
    EXPECT_EQ(g_SpecialBuildings.bankIndex, -1);
    EXPECT_EQ(g_SpecialBuildings.vigilanteHqIndex, -1);
    for (int g = 0; g < kSpecialGangSlots; ++g)
        EXPECT_EQ(g_SpecialBuildings.gangHqIndex[g], -1);

    // Buildings, but none a gang could take (all large): the search ends.
    for (int i = 0; i < 50; ++i)
        g_ProceduralBuildings.push_back(Building(5, 3000.0f + 10.0f * i, 0.0f));
    // Lines from earlier are dropped first, so only this call's warnings are counted, one for each
    // gang headquarters.
    TakeLines();
    PlaceSpecialBuildings();
    const std::vector<std::string> lines = TakeLines();
    for (int g = 0; g < kGangHeadquarters; ++g)
        EXPECT_EQ(g_SpecialBuildings.gangHqIndex[g], -1);
    EXPECT_EQ(CountLinesStartingWith(lines, "WARNING: No building qualifies as Gang "), kGangHeadquarters);
    // Fewer than 111 buildings: no vigilante headquarters.
    EXPECT_EQ(g_SpecialBuildings.vigilanteHqIndex, -1);
    EXPECT_TRUE(HasLineStartingWith(lines, "WARNING: No Vigilante HQ: only 50 procedural buildings"));
}

TEST_F(ProceduralBuildingsTest, SpecialBuildingsFollowTheirRules)
{
    // A grid of small and large buildings around the centre, 150 apart.
    for (int i = -12; i <= 12; ++i)
        for (int k = -12; k <= 12; ++k)
            g_ProceduralBuildings.push_back(Building((i + k) % 2 == 0 ? 1 : 4, 150.0f * i, 150.0f * k));
    CitySubLot sub = MakeSubLot(-2000.0f, -2000.0f, 4000.0f);
    // Every building shares one sub-lot, so the bank's hasBank mark shows up on it.
    for (ProceduralBuilding& b : g_ProceduralBuildings)
        b.subLot = &sub;
    // A fixed seed makes the random tries pick the same buildings on every run.
    sys::srand(1000);
    PlaceSpecialBuildings();
    const SpecialBuildings& s = g_SpecialBuildings;

    ASSERT_NE(s.bankIndex, -1);
    const ProceduralBuilding& bank = g_ProceduralBuildings[static_cast<size_t>(s.bankIndex)];
    EXPECT_LT(std::hypot(bank.x, bank.z), kBankRadius);
    EXPECT_EQ(bank.typeIndex, 4);
    EXPECT_EQ(sub.hasBank, 1);
    ASSERT_NE(s.swishIndex, -1);
    const ProceduralBuilding& swish = g_ProceduralBuildings[static_cast<size_t>(s.swishIndex)];
    EXPECT_GT(std::hypot(swish.x, swish.z), kSwishInnerRadius);
    EXPECT_LT(std::hypot(swish.x, swish.z), kSwishOuterRadius);
    // The vigilante headquarters is always the fixed index kVigilanteHqBuilding, and its position
    // is taken from that building.
    EXPECT_EQ(s.vigilanteHqIndex, kVigilanteHqBuilding);
    EXPECT_EQ(s.vigilanteHqPosition.x, g_ProceduralBuildings[kVigilanteHqBuilding].x);

    for (int g = 0; g < kGangHeadquarters; ++g)
    {
        SCOPED_TRACE(g);
        ASSERT_NE(s.gangHqIndex[g], -1);
        const ProceduralBuilding& hq = g_ProceduralBuildings[static_cast<size_t>(s.gangHqIndex[g])];
        EXPECT_LE(hq.typeIndex, 2);
        // Each gang headquarters is of type 2 or lower, lies within kGangHqRadius of the origin
        // and stands at least kGangHqSpacing from every earlier one.
        EXPECT_LT(std::sqrt(hq.x * hq.x + hq.y * hq.y + hq.z * hq.z), kGangHqRadius);
        for (int other = 0; other < g; ++other)
        {
            const D3DXVECTOR3 apart = s.gangHqPositions[g] - s.gangHqPositions[other];
            EXPECT_GE(std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z), kGangHqSpacing);
        }
    }
}

TEST_F(ProceduralBuildingsTest, ARareCandidateThatTheRandomTriesMissIsStillTaken)
{
    // 20,000 small buildings far out and one bank candidate at the end: the
    // 1000 random tries all but surely miss it, the list is searched then.
    for (int i = 0; i < 20000; ++i)
        g_ProceduralBuildings.push_back(Building(1, 3000.0f + 0.1f * static_cast<float>(i), 500.0f));
    struct Case { int type; float x; bool bank; };
    // The bank radius is strict: type 5 at 749 is taken and type 4 at 750 is not, while type 6 at
    // 100 never qualifies.
    const Case kCases[] = { { 7, 100.0f, true }, { 5, 749.0f, true }, { 4, 750.0f, false }, { 6, 100.0f, false } };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.x);
        // The candidate is appended last and popped after its case, so the 20,000 other buildings
        // stay the same for every case.
        g_ProceduralBuildings.push_back(Building(c.type, c.x, 0.0f));
        const int last = static_cast<int>(g_ProceduralBuildings.size()) - 1;
        sys::srand(1000);
        TakeLines();
        PlaceSpecialBuildings();
        const std::vector<std::string> lines = TakeLines();
        EXPECT_EQ(g_SpecialBuildings.bankIndex, c.bank ? last : -1);
        EXPECT_EQ(HasLineStartingWith(lines, "Placed Dezu Vudo Bank @ procedural building index"), c.bank);
        EXPECT_EQ(HasLineStartingWith(lines, "WARNING: No building qualifies as the bank"), !c.bank);
        g_ProceduralBuildings.pop_back();
    }
}

TEST_F(ProceduralBuildingsTest, NearnessToSpecialBuildingsIsStrict)
{
    struct Case
    {
        float x;
        bool  near;
    };
    // The bank at the origin (75 clear), a gang headquarters at x = 1000 (40 clear).
    const Case kCases[] = { { 74.9f, true }, { 75.0f, false }, { 960.1f, true }, { 960.0f, false } };
    // Reset to defaults, then only the bank at the origin and the first gang headquarters at x =
    // 1000 are set.
    g_SpecialBuildings = SpecialBuildings();
    g_SpecialBuildings.bankIndex = 0;
    g_SpecialBuildings.bankPosition = D3DXVECTOR3(0.0f, kCityGroundHeight, 0.0f);
    g_SpecialBuildings.gangHqIndex[0] = 1;
    g_SpecialBuildings.gangHqPositions[0] = D3DXVECTOR3(1000.0f, kCityGroundHeight, 0.0f);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.x);
        g_ProceduralBuildings = { Building(0, c.x, 0.0f) };
        // Nearness is strict: 75 from the bank and 40 from the headquarters are not near, while
        // anything closer is.
        EXPECT_EQ(IsNearSpecialBuilding(0), c.near);
    }
    // There is a single building, so the indices 1 and -1 name no building, and both give false.
    EXPECT_FALSE(IsNearSpecialBuilding(1));
    EXPECT_FALSE(IsNearSpecialBuilding(-1));
}

TEST_F(ProceduralBuildingsTest, TheCacheRecordIsWrittenFieldByFieldWithoutTheSubLot)
{
    CitySubLot sub = MakeSubLot(0, 0, 10);
    ProceduralBuilding b = Building(7, 12.5f, -40.25f);
    b.direction = D3DXVECTOR3(1, 0, 0);
    b.angle = 270.0f;
    b.reservedA = -1;
    b.reservedB = -1;
    b.reservedC = -1.0f;
    b.subLot = &sub;
    uint8_t record[kProceduralBuildingRecordBytes + 4];
    // The record is followed by four bytes filled with 0xCD, so any write past
    // kProceduralBuildingRecordBytes would show.
    memset(record, 0xCD, sizeof(record));
    WriteProceduralBuildingRecord(b, record);

    EXPECT_EQ(record[52], 7);                       // the type index, little-endian
    EXPECT_EQ(record[53] | record[54] | record[55], 0);
    for (int i = 40; i < 48; ++i)
        EXPECT_EQ(record[i], 0xFF);                 // the two -1 fields
    for (size_t i = 72; i < kProceduralBuildingRecordBytes; ++i)
        EXPECT_EQ(record[i], 0) << i;               // no reference in a file
    EXPECT_EQ(record[kProceduralBuildingRecordBytes], 0xCD);   // nothing past the record
    float x;
    // memcpy reads the float at offset 0 from the byte array without an unaligned or aliasing
    // access.
    memcpy(&x, record, sizeof(x));
    EXPECT_EQ(x, 12.5f);

    // A reference in a file is never followed, and a bad type is refused.
    record[72] = 0x40;
    ProceduralBuilding read = {};
    ASSERT_TRUE(ReadProceduralBuildingRecord(record, &read));
    EXPECT_EQ(read.subLot, nullptr);
    EXPECT_EQ(read.typeIndex, 7);
    EXPECT_EQ(read.z, -40.25f);
    EXPECT_EQ(read.angle, 270.0f);
    EXPECT_EQ(read.reservedB, -1);
    // A type index equal to kBuildingTypeCount is out of range, so the read returns false.
    record[52] = kBuildingTypeCount;
    EXPECT_FALSE(ReadProceduralBuildingRecord(record, &read));
}

TEST_F(ProceduralBuildingsTest, PointsOnBlocksAndBoxOverlaps)
{
    g_CityLots = { MakeLot(0, 0, 100, 100), MakeLot(-500, -500, 2000, 2000) };
    g_CityLots[0].subLots.push_back(MakeSubLot(10, 10, 30));
    g_CityLots[1].subLots.push_back(MakeSubLot(-400, -400, 100));
    // Index 1, the 2000 square lot, is the land outside, which FindSubLotAtPoint skips even though
    // (-350,-350) lies in its sub-lot.
    LargestLotIndex = 1;
    EXPECT_TRUE(FindSubLotAtPoint(20, 20));
    EXPECT_FALSE(FindSubLotAtPoint(50, 50));       // in the lot, between its sub-lots
    EXPECT_FALSE(FindSubLotAtPoint(-350, -350));   // the land outside is skipped

    g_ProceduralBuildings = { Building(0, 0, 0) };   // 67.95 square
    struct Case
    {
        float x, angle;
        bool  overlaps;
    };
    // The building at the origin has a side of 67.95, so unrotated boxes overlap while x < 67.95:
    // 67 overlaps and 68.5 does not. Turned by 45 degrees, the candidate reaches 33.975 times sqrt
    // 2, about 48.05, toward the origin. From 75 it reaches 26.95, inside the half side 33.975,
    // while from 83 it stops at 34.95 and does not overlap.
    const Case kCases[] = { { 67.0f, 0.0f, true }, { 68.5f, 0.0f, false }, { 75.0f, 45.0f, true }, { 83.0f, 45.0f, false } };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.x);
        ProceduralBuilding candidate = Building(0, c.x, 0);
        candidate.angle = c.angle;
        EXPECT_EQ(BuildingOverlapsAny(candidate), c.overlaps);
    }
}
