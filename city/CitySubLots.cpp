// Cross streets and sub-lots: every lot but the land outside the roads is
// crossed by 60-wide street strips on a 340 grid through its centre, and the
// pieces that the strips leave are its sub-lots.
#include "city/CityFloatRules.h"
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "engine/Console.h"
#include "platform/system/Random.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <exception>

namespace
{
    // Appends one street whose centre line runs from (x1, z1) to (x2, z2); every street gets the
    // same half width, kCrossStreetHalfWidth.
    void AddStreet(CityLot* lot, float x1, float z1, float x2, float z2)
    {
        lot->crossStreets.push_back({ x1, z1, x2, z2, kCrossStreetHalfWidth });
    }

    // Casting drops the fraction toward zero, so 12.9 becomes 12 and -12.9 becomes -12 in
    // Clipper's integer coordinates.
    ClipperLib::IntPoint Truncated(float x, float z)
    {
        return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(z));
    }

    // The strip of a street: its centre line widened by the half width on
    // both sides, corners in the order (1 + n), (1 - n), (2 - n), (2 + n).
    ClipperLib::Path StreetStrip(const CrossStreet& street)
    {
        float ux = street.x1 - street.x2, uz = street.z1 - street.z2;
        const float length = std::sqrt(ux * ux + uz * uz);
        // A zero-length street keeps the direction at (0, 0) rather than dividing by zero, so the
        // offset is zero and the strip collapses onto its end points.
        if (length > 0.0f)
        {
            ux /= length;
            uz /= length;
        }
        // The direction turned 90 degrees and scaled to the half width: for a street from (0, 100)
        // to (0, 0) the direction is (0, 1), n is (-halfWidth, 0), and the corners lie at x =
        // -halfWidth and x = +halfWidth at both ends.
        const float nx = -uz * street.halfWidth, nz = ux * street.halfWidth;
        return { Truncated(street.x1 + nx, street.z1 + nz), Truncated(street.x1 - nx, street.z1 - nz),
                 Truncated(street.x2 - nx, street.z2 - nz), Truncated(street.x2 + nx, street.z2 + nz) };
    }

    // Each sub-lot draws one rand for its colour, so the number of pieces moves the shared random
    // sequence on; the centre is the midpoint of the margined bounds, not the outline's centroid.
    CitySubLot MakeSubLot(const ClipperLib::Path& path)
    {
        CitySubLot sub = {};
        sub.color = kLotColorTable[sys::rand() % kLotColorCount];
        sub.points.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path)
            sub.points.push_back({ static_cast<float>(p.X), static_cast<float>(p.Y) });
        ComputeOutlineBounds(sub.points, kSubLotBoundsMargin, &sub.minX, &sub.minZ, &sub.maxX, &sub.maxZ);
        sub.centerX = (sub.minX + sub.maxX) / 2.0f;
        sub.centerZ = (sub.minZ + sub.maxZ) / 2.0f;
        sub.area = ComputeOutlineArea(sub.points);
        sub.buildingCount = 0;
        sub.hasBank = 0;
        TriangulateLot(sub.points, &sub.triangles);
        return sub;
    }
}

void AddCrossStreets(CityLot* lot)
{
    lot->crossStreets.clear();
    const float w = std::fabs(lot->maxX - lot->minX), cx = (lot->minX + lot->maxX) / 2.0f;
    AddStreet(lot, cx, lot->maxZ, cx, lot->minZ);
    for (int k = 1; w / 2.0f > kCrossStreetSpacing && kCrossStreetSpacing * k < w / 2.0f; ++k)
    {
        const float d = kCrossStreetSpacing * k;
        AddStreet(lot, cx - d, lot->maxZ, cx - d, lot->minZ);
        AddStreet(lot, cx + d, lot->maxZ, cx + d, lot->minZ);
    }
    const float h = std::fabs(lot->maxZ - lot->minZ), cz = (lot->minZ + lot->maxZ) / 2.0f;
    AddStreet(lot, lot->maxX, cz, lot->minX, cz);
    for (int k = 1; h / 2.0f > kCrossStreetSpacing && kCrossStreetSpacing * k < h / 2.0f; ++k)
    {
        const float d = kCrossStreetSpacing * k;
        AddStreet(lot, lot->maxX, cz - d, lot->minX, cz - d);
        AddStreet(lot, lot->maxX, cz + d, lot->minX, cz + d);
    }
}

// Returns only the pieces this call appended, or 0 when there are no streets or Clipper throws;
// the logged sub-lot count is the list's whole size, including any sub-lots already there.
int CutSubLots(CityLot* lot, int lotIndex)
{
    if (lot->crossStreets.empty())
        return 0;
    ClipperLib::Path subject;
    subject.reserve(lot->points.size());
    for (const CityPoint& p : lot->points)
        subject.push_back(Truncated(p.x, p.z));
    ClipperLib::Paths pieces;
    try
    {
        ClipperLib::Clipper clipper;
        clipper.AddPath(subject, ClipperLib::ptSubject, true);
        for (const CrossStreet& street : lot->crossStreets)
            clipper.AddPath(StreetStrip(street), ClipperLib::ptClip, true);
        // Non-zero filling counts overlapping strips as one covered area, so the difference keeps
        // only the parts of the outline under no strip.
        clipper.Execute(ClipperLib::ctDifference, pieces, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    catch (const std::exception& error)
    {
        g_Console.Printf("ERROR! Clipper refused city lot #%d: %s", lotIndex, error.what());
        return 0;
    }
    int points = 0;
    for (const ClipperLib::Path& path : pieces)
    {
        lot->subLots.push_back(MakeSubLot(path));
        points += static_cast<int>(path.size());
    }
    g_Console.Printf("  Clipped city lot #%d into %d sub-lots, using %d cross-streets (results %d total polygon lines).",
                     lotIndex, static_cast<int>(lot->subLots.size()), static_cast<int>(lot->crossStreets.size()),
                     points);
    return static_cast<int>(pieces.size());
}
