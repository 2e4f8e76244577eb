// The special buildings of the game modes, picked from the procedural
// buildings by random tries: the bank near the centre, "Swish Industries"
// and the gas station further out, the vigilante headquarters, and three
// gang headquarters apart from each other. Every search is bounded; a
// building that no try finds stays none (-1), except that the bank, Swish
// and the gas station take the first qualifying building in the list when
// their random tries miss.
#include "city/CityFloatRules.h"
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "engine/Console.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"

#include <cmath>

namespace
{
    // Distance in the ground plane only: the y of a is ignored, so buildings at different heights
    // but the same x and z are 0 apart.
    float GroundDistance(const D3DXVECTOR3& a, float x, float z)
    {
        const float dx = a.x - x, dz = a.z - z;
        return std::sqrt(dx * dx + dz * dz);
    }

    D3DXVECTOR3 PositionOf(const ProceduralBuilding& b)
    {
        return D3DXVECTOR3(b.x, b.y, b.z);
    }

    // Types 4 and 5 always count; type 7 counts only when withWarehouse is set, which the bank and
    // Swish rules pass and the gas station rule does not.
    bool IsLargeType(int typeIndex, bool withWarehouse)
    {
        return typeIndex == 4 || typeIndex == 5 || (withWarehouse && typeIndex == 7);
    }

    typedef bool (*Candidate)(int index, const ProceduralBuilding& b, float dist);

    bool BankCandidate(int, const ProceduralBuilding& b, float dist)
    {
        return IsLargeType(b.typeIndex, true) && dist < kBankRadius;
    }

    bool SwishCandidate(int index, const ProceduralBuilding& b, float dist)
    {
        return IsLargeType(b.typeIndex, true) && !IsNearSpecialBuilding(index) && dist > kSwishInnerRadius &&
               dist < kSwishOuterRadius;
    }

    bool GasStationCandidate(int index, const ProceduralBuilding& b, float dist)
    {
        return IsLargeType(b.typeIndex, false) && !IsNearSpecialBuilding(index) && dist > kGasStationInnerRadius &&
               dist < kGasStationOuterRadius;
    }

    // The distance passed to the rule is from the world origin in the x-z plane, so the radius
    // limits of each rule are rings around (0, 0).
    bool Takes(Candidate candidate, int index)
    {
        const ProceduralBuilding& b = g_ProceduralBuildings[static_cast<size_t>(index)];
        return candidate(index, b, std::sqrt(b.x * b.x + b.z * b.z));
    }

    // At most kSpecialBuildingTries random buildings; the first that the
    // rule takes. A city with only a handful of candidates among thousands
    // of buildings is often missed by the random tries (the demo city has
    // three banks to choose from among 4,500), so then the first candidate
    // in the list is taken; this draws no random numbers, so every city
    // whose tries succeed stays as it was. -1 when no building qualifies.
    int Search(Candidate candidate, const char* name)
    {
        // count must be above 0, or the modulo below divides by zero; PlaceSpecialBuildings
        // returns before any search when there are no buildings.
        const int count = static_cast<int>(g_ProceduralBuildings.size());
        // Each try draws one random number and the loop stops at the first hit, so how many
        // numbers are drawn depends on the city.
        for (int attempt = 0; attempt < kSpecialBuildingTries; ++attempt)
        {
            const int index = sys::rand() % count;
            if (Takes(candidate, index))
                return index;
        }
        for (int index = 0; index < count; ++index)
            if (Takes(candidate, index))
                return index;
        g_Console.Printf("WARNING: No building qualifies as the %s", name);
        return -1;
    }

    // A negative index leaves the slot at -1 and the position and transform as they were, so a
    // missed building keeps the values ResetIndices left.
    void Place(int index, int32_t* slot, D3DXVECTOR3* position, D3DXMATRIX* transform, const char* format)
    {
        if (index < 0)
            return;
        *slot = index;
        *position = PositionOf(g_ProceduralBuildings[static_cast<size_t>(index)]);
        D3DXMatrixIdentity(transform);
        g_Console.Printf(format, index, position->x, position->y, position->z);
    }

    // All slots go to -1 before any search because the candidate rules call IsNearSpecialBuilding,
    // which reads these slots; stale indices from an earlier placement would push candidates away
    // from buildings that no longer count.
    void ResetIndices(SpecialBuildings* s)
    {
        s->bankIndex = -1;
        s->swishIndex = -1;
        s->gasStationIndex = -1;
        s->vigilanteHqIndex = -1;
        for (int32_t& slot : s->gangHqIndex)
            slot = -1;
        for (int32_t& slot : s->spareIndex)
            slot = -1;
    }

    bool GangCandidate(const SpecialBuildings& s, int gang, const ProceduralBuilding& b)
    {
        const D3DXVECTOR3 p = PositionOf(b);
        // Unlike the other rules this uses the full 3D length, so the building's y adds to its
        // distance from the origin.
        if (D3DXVec3Length(&p) >= kGangHqRadius || b.typeIndex > 2)
            return false;
        // Only gangs before this one are compared; e.g. gang 2 checks gangs 0 and 1, and a gang
        // left at -1 is skipped, so it puts no spacing on later gangs.
        for (int other = 0; other < gang; ++other)
        {
            if (s.gangHqIndex[other] == -1)
                continue;
            const D3DXVECTOR3 apart = p - s.gangHqPositions[other];
            if (D3DXVec3Length(&apart) < kGangHqSpacing)
                return false;
        }
        return true;
    }

    void PlaceGangHeadquarters(SpecialBuildings* s)
    {
        const int count = static_cast<int>(g_ProceduralBuildings.size());
        // There is no scan of the whole list here: a gang whose random tries all miss stays -1,
        // and the loop goes on to the next gang.
        for (int g = 0; g < kGangHeadquarters; ++g)
        {
            int found = -1;
            for (int attempt = 0; attempt < kGangHeadquartersTries && found < 0; ++attempt)
            {
                const int index = sys::rand() % count;
                if (GangCandidate(*s, g, g_ProceduralBuildings[static_cast<size_t>(index)]))
                    found = index;
            }
            if (found < 0)
            {
                g_Console.Printf("WARNING: No building qualifies as Gang %d HQ after %d tries", g,
                                 kGangHeadquartersTries);
                continue;
            }
            s->gangHqIndex[g] = found;
            s->gangHqPositions[g] = PositionOf(g_ProceduralBuildings[static_cast<size_t>(found)]);
            D3DXMatrixIdentity(&s->gangHqTransforms[g]);
            g_Console.Printf("Placed Gang %d HQ @ procedural building index %d (%f, %f, %f)", g, found,
                             s->gangHqPositions[g].x, s->gangHqPositions[g].y, s->gangHqPositions[g].z);
        }
    }
}

void PlaceSpecialBuildings()
{
    SpecialBuildings& s = g_SpecialBuildings;
    ResetIndices(&s);
    const int count = static_cast<int>(g_ProceduralBuildings.size());
    if (count == 0)
    {
        g_Console.Printf("WARNING: No procedural buildings, no special buildings placed!");
        return;
    }
    // The order matters: the bank is placed first, so the Swish search avoids it through
    // IsNearSpecialBuilding, and the gas station search then avoids both; the gas station and
    // vigilante slots are still -1 while Swish is searched.
    Place(Search(BankCandidate, "bank"), &s.bankIndex, &s.bankPosition, &s.bankTransform,
          "Placed Dezu Vudo Bank @ procedural building index %d (%f, %f, %f)");
    // The bank's lot is marked only when the bank was found and the building has a lot.
    if (s.bankIndex >= 0 && g_ProceduralBuildings[static_cast<size_t>(s.bankIndex)].subLot != nullptr)
        g_ProceduralBuildings[static_cast<size_t>(s.bankIndex)].subLot->hasBank = 1;
    Place(Search(SwishCandidate, "Swish Industries building"), &s.swishIndex, &s.swishPosition, &s.swishTransform,
          "Placed Swish Industries Building @ procedural building index %d (%f, %f, %f)");
    Place(Search(GasStationCandidate, "gas station"), &s.gasStationIndex, &s.gasStationPosition, &s.gasStationTransform,
          "Placed Gas Station Building @ procedural building index %d (%f, %f, %f)");
    // The vigilante headquarters is always the building at the fixed index kVigilanteHqBuilding,
    // with no rule or random draw; it is placed only when the list reaches that index.
    if (count > kVigilanteHqBuilding)
        Place(kVigilanteHqBuilding, &s.vigilanteHqIndex, &s.vigilanteHqPosition, &s.vigilanteHqTransform,
              "Placed Vigilante HQ Building @ procedural building index %d (%f, %f, %f)");
    else
        g_Console.Printf("WARNING: No Vigilante HQ: only %d procedural buildings (building %d needed)", count,
                         kVigilanteHqBuilding);
    for (int32_t& slot : s.gangHqIndex)
        slot = -1;
    // The gang headquarters come last and their rule does not call IsNearSpecialBuilding, so they
    // may stand close to the bank, Swish or the gas station.
    PlaceGangHeadquarters(&s);
}

bool IsNearSpecialBuilding(int buildingIndex)
{
    // An index outside the list writes an error line and counts as not near, so the caller's rule
    // goes on to its other tests.
    if (buildingIndex < 0 || buildingIndex >= static_cast<int>(g_ProceduralBuildings.size()))
    {
        g_Console.Printf("ERROR! IsNearSpecialBuilding() given building %d of %d", buildingIndex,
                         static_cast<int>(g_ProceduralBuildings.size()));
        return false;
    }
    const ProceduralBuilding& b = g_ProceduralBuildings[static_cast<size_t>(buildingIndex)];
    const SpecialBuildings& s = g_SpecialBuildings;
    // The bank, Swish and the gas station keep others out to kMajorSpecialClearance, measured in
    // the ground plane; a slot still at -1 puts no limit.
    if ((s.bankIndex != -1 && GroundDistance(s.bankPosition, b.x, b.z) < kMajorSpecialClearance) ||
        (s.swishIndex != -1 && GroundDistance(s.swishPosition, b.x, b.z) < kMajorSpecialClearance) ||
        (s.gasStationIndex != -1 && GroundDistance(s.gasStationPosition, b.x, b.z) < kMajorSpecialClearance))
        return true;
    // Gang slots and the vigilante headquarters use the smaller-named kMinorSpecialClearance
    // instead.
    for (int g = 0; g < kSpecialGangSlots; ++g)
        if (s.gangHqIndex[g] != -1 && GroundDistance(s.gangHqPositions[g], b.x, b.z) < kMinorSpecialClearance)
            return true;
    return s.vigilanteHqIndex != -1 && GroundDistance(s.vigilanteHqPosition, b.x, b.z) < kMinorSpecialClearance;
}
