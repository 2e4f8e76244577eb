/*
 * Builds and keeps the older tile city: the square tile map held in the city object, a per-frame
 * count of built cells near the viewer with a fade value, and the twelve named points. Generation
 * walks the map in steps of four tiles, picks a block template for each step from rand, and stamps
 * a fixed road frame followed by a 3 x 3 interior. It then overwrites the map's outer ring with
 * random border types. Every tile write goes through SetCityTile, which drops writes outside the
 * map and types without a model, so the templates carry no bounds checks. The map size, the fade
 * and the guarded-template counter are file state shared by these functions, and only
 * GenerateCityTiles resets the counter.
 */
#include "city/CityFloatRules.h"

#include "city/CityTileMap.h"

#include "city/CityTileSet.h"
#include "city/WorldStart.h"
#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "engine/EngineLog.h"
#include "models/VX_Model.h"
#include "physics/Havok.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Moves by kCityTileFadeStep per visibility update and is kept within 0..1 by the clamps in
// UpdateCityTileVisibility.
float        g_CityTileFade = 0.0f;
int32_t      g_CityTilesInView = 0;
CityTileCell g_CityTileGrid[kCityTileGridSize][kCityTileGridSize];
int32_t      g_GuardedTemplateCount = 0;

namespace
{
    // Changed only through SetCityMapSize, which keeps it within 1..kMaxCityMapSize.
    int32_t g_MapSize = 1;

    // Row stride of g_TerrainHeights, so height sample (x, y) is at x × 2049 + y.
    const int kTerrainRowSamples = 2049;

    // Interior tile codes beside plain type numbers.
    const int kBorderPick    = -1;   // a type drawn by PickRandomBorderTileType
    const int kAlleyPick     = -2;   // 11 or 12
    const int kSkyscraperPick = -3;  // 20 or 21

    // The type may be one of the negative pick codes, resolved only when stamped; the rotation is
    // in degrees.
    struct TemplateTile
    {
        int16_t type;
        int16_t rotation;
    };

    // The road frame along a block's first row and first column.
    struct FrameTile
    {
        int8_t       dx, dy;
        TemplateTile tile;
    };
    // Seven tiles: corner type 8, then road types 1, 25 and 1 along the first row, and the same
    // types turned 90 degrees down the first column. The block's far row and column are left to
    // the next block's frame or to the border.
    const FrameTile kBlockFrame[] = {
        { 0, 0, { 8, 0 } },  { 1, 0, { 1, 0 } },  { 2, 0, { 25, 0 } }, { 3, 0, { 1, 0 } },
        { 0, 1, { 1, 90 } }, { 0, 2, { 25, 90 } }, { 0, 3, { 1, 90 } },
    };

    // The 3 x 3 interiors, rows dy = 1..3, each row dx = 1..3.
    struct Interior
    {
        TemplateTile rows[3][3];
    };
    // Stamped for template choices 0, 6, 7 and 8 and for every draw with r == 1, so each stamp
    // draws fresh random border and alley tiles.
    const Interior kRandomShopBlock = { { { { kBorderPick, 270 }, { kBorderPick, 0 }, { 29, 90 } },
                                        { { kBorderPick, 270 }, { kAlleyPick, 180 }, { 30, 90 } },
                                        { { kBorderPick, 270 }, { kBorderPick, 180 }, { 29, 90 } } } };

    // Template 1's ring of empty buildings around a centre tile.
    constexpr Interior RingBlock(int16_t centre)
    {
        return { { { { 100, 270 }, { 100, 180 }, { 100, 180 } },
                   { { 100, 90 }, { centre, 90 }, { 100, 270 } },
                   { { 100, 90 }, { 100, 270 }, { 100, 270 } } } };
    }
    // Template 14's ring.
    constexpr Interior SquareBlock(int16_t centre, int16_t rotation)
    {
        return { { { { 100, 270 }, { 100, 0 }, { 100, 90 } },
                   { { 100, 270 }, { centre, rotation }, { 100, 90 } },
                   { { 100, 270 }, { 100, 270 }, { 100, 180 } } } };
    }
    // Template 15's parking lots.
    constexpr Interior LotBlock(int16_t building)
    {
        return { { { { 29, 270 }, { 29, 0 }, { 29, 0 } },
                   { { 29, 270 }, { 100, 0 }, { building, 90 } },
                   { { 29, 270 }, { 100, 0 }, { 100, 0 } } } };
    }

    // Entries 0, 6, 7 and 8 are never read, because PickCityBlockTemplate sends those choices to
    // kRandomShopBlock first.
    const Interior kBlocks[kBlockTemplateChoices] = {
        /* 0 */ {},
        /* 1 */ RingBlock(41),
        /* 2 */ { { { { 91, 270 }, { 91, 0 }, { 91, 90 } },
                  { { 100, 270 }, { 31, 270 }, { 100, 90 } },
                  { { 91, 270 }, { 91, 270 }, { 91, 180 } } } },
        /* 3 */ { { { { 16, 270 }, { 16, 270 }, { 16, 0 } },
                  { { 16, 270 }, { 16, 270 }, { 16, 270 } },
                  { { 16, 270 }, { 16, 270 }, { 36, 270 } } } },
        /* 4 */ SquareBlock(kSkyscraperPick, 270),
        /* 5 */ RingBlock(13),
        /* 6 */ {},
        /* 7 */ {},
        /* 8 */ {},
        /* 9 */ RingBlock(77),
        /* 10 */ { { { { 100, 270 }, { 100, 180 }, { 100, 180 } },
                   { { 100, 90 }, { 78, 90 }, { 100, 270 } },
                   { { 29, 180 }, { 29, 180 }, { 29, 180 } } } },
        /* 11 */ { { { { 100, 270 }, { 100, 180 }, { 1, 180 } },
                   { { 100, 90 }, { 50, 90 }, { 1, 270 } },
                   { { 100, 90 }, { 29, 180 }, { 29, 180 } } } },
        /* 12 */ RingBlock(76),
        /* 13 */ { { { { 16, 270 }, { 100, 180 }, { 100, 180 } },
                   { { 100, 90 }, { 85, 90 }, { 100, 270 } },
                   { { 100, 90 }, { 100, 270 }, { 100, 270 } } } },
        /* 14 */ SquareBlock(88, 270),
        /* 15 */ LotBlock(51),
        /* 16 */ SquareBlock(kSkyscraperPick, 270),
        /* 17 */ LotBlock(97),
        /* 18 */ LotBlock(97),
        /* 19 */ SquareBlock(98, 270),
        /* 20 */ LotBlock(59),
    };

    bool IsRandomShopChoice(int t)
    {
        return t == 0 || t == 6 || t == 7 || t == 8;
    }

    // Plain types pass through unchanged; a border pick returns -1 when no border type is
    // eligible, and StampBlock then skips the tile.
    int ResolveTile(int code)
    {
        switch (code)
        {
        case kBorderPick:     return PickRandomBorderTileType();
        case kAlleyPick:      return 11 + sys::rand() % 2;
        case kSkyscraperPick: return 20 + sys::rand() % 2;
        default:              return code;
        }
    }

    // The frame is written before the interior, and codes are resolved in row order, so rand is
    // drawn in a fixed order per block; tiles past the map's edge are dropped by SetCityTile.
    void StampBlock(CCityObject* map, const Interior& interior, int x, int y)
    {
        for (const FrameTile& f : kBlockFrame)
            SetCityTile(map, f.tile.type, x + f.dx, y + f.dy, f.tile.rotation);
        for (int dy = 1; dy < kCityBlockSize; ++dy)
            for (int dx = 1; dx < kCityBlockSize; ++dx)
            {
                const TemplateTile& t = interior.rows[dy - 1][dx - 1];
                const int type = ResolveTile(t.type);
                if (type >= 0)
                    SetCityTile(map, type, x + dx, y + dy, t.rotation);
            }
    }

    // Scans rows 0..102 on every call and skips the empty-building type 100; a type qualifies only
    // if it is of the border category and has a loaded model.
    std::vector<int> EligibleBorderTypes()
    {
        std::vector<int> types;
        for (int t = 0; t < kBorderTypeDraws; ++t)
            if (t != kEmptyBuildingTile && g_CityTileSet[t].category == kBorderTileCategory &&
                g_CityTileSet[t].model != nullptr)
                types.push_back(t);
        return types;
    }

    // The eligibility check is made once up front, so a map with no border types never writes -1
    // (which SetCityTile would turn into type 0). Each pass draws four types, corners are written
    // twice, and with n = 1 all four writes land on tile (0, 0). Running after the blocks, the
    // border overwrites their edge tiles.
    void LayBorder(CCityObject* map)
    {
        if (EligibleBorderTypes().empty())
        {
            g_Console.Printf("CGameWorld::[WARNING: No tile type for the city border, border skipped]");
            return;
        }
        const int n = GetCityMapSize();
        for (int i = 0; i < n; ++i)
        {
            SetCityTile(map, PickRandomBorderTileType(), 0, i, 0.0f);
            SetCityTile(map, PickRandomBorderTileType(), i, 0, 0.0f);
            SetCityTile(map, PickRandomBorderTileType(), n - 1, i, 0.0f);
            SetCityTile(map, PickRandomBorderTileType(), i, n - 1, 0.0f);
        }
    }

    // Uses the first material's texture name; a model with no materials or no texture name, or a
    // negative lookup result, gives group 0.
    int RenderGroupOf(CModel* model)
    {
        if (model->m_NumMaterials <= 0 || model->m_pMaterials[0].m_pTextureFilename == nullptr)
            return 0;
        return std::max(0, g_pEngineCore->FindRenderGroup(model->m_pMaterials[0].m_pTextureFilename));
    }
}

void UpdateCityTileVisibility(const D3DXVECTOR3& viewerPosition)
{
    // Negating the stored view position recovers the eye's world position.
    const D3DXVECTOR3 eye = -viewerPosition;   // the view keeps the eye negated
    const int column = CityTileCellOf(eye.x), row = CityTileCellOf(eye.z);
    int32_t built = 0;
    // The window spans up to 33 x 33 cells around the viewer's cell and is cut at the grid's
    // edges.
    for (int c = std::max(0, column - kCityTileViewCells); c <= std::min(kCityTileGridSize - 1, column + kCityTileViewCells); ++c)
        for (int r = std::max(0, row - kCityTileViewCells); r <= std::min(kCityTileGridSize - 1, row + kCityTileViewCells); ++r)
            if (g_CityTileGrid[c][r].flag == kCityTileBuilt)
                ++built;
    g_CityTilesInView = built;
    // With built cells in view the fade climbs by 0.1 per update, reaching 1 after about ten
    // updates; with none it falls back the same way.
    const float target = built > 0 ? 1.0f : 0.0f;
    if (g_CityTileFade < target)
        g_CityTileFade = std::min(target, g_CityTileFade + kCityTileFadeStep);
    else
        g_CityTileFade = std::max(target, g_CityTileFade - kCityTileFadeStep);
}

int CityTileCellOf(float coordinate)
{
    const int cell = static_cast<int>(kCityTileGridSize / 2 + coordinate / kCityTileSize + 0.5f);
    return std::clamp(cell, 0, kCityTileGridSize - 1);
}

int32_t GetCityMapSize()
{
    return g_MapSize;
}

void SetCityMapSize(int32_t size)
{
    // For example, 0 becomes 1 and 40 becomes 32.
    g_MapSize = std::clamp(size, 1, kMaxCityMapSize);
}

void SetCityTile(CCityObject* map, int type, int x, int y, float rotation)
{
    // Checks against the current map size, not the full storage of kMaxCityMapSize tiles a side.
    const int n = GetCityMapSize();
    if (x < 0 || x >= n || y < 0 || y >= n)
        return;
    if (type <= 0)
        type = 0;
    // The bound is the number of types loaded, not the highest loaded row: with five types loaded,
    // type 7 becomes type 100.
    if (type >= g_LoadedCityTileTypes)
        type = kEmptyBuildingTile;
    CModel* model = g_CityTileSet[type].model;
    // With no model the cell is left exactly as it was, type included.
    if (model == nullptr)
        return;
    CityMapCell& cell = map->Cell(x, y);
    cell.tileType = static_cast<uint8_t>(type);
    cell.rotation = rotation;
    // Every accepted write gives the tile fresh defaults: no node counts, links at -1, spare bytes
    // at -1 and condition 100; openness is not touched.
    cell.renderGroup = static_cast<uint8_t>(RenderGroupOf(model));
    cell.humanNodeCount = 0;
    cell.trafficNodeCount = 0;
    cell.spare[0] = -1;
    cell.spare[1] = -1;
    cell.condition = 100;
    for (int i = 0; i < kCityTileNodeLinks; ++i)
    {
        cell.humanNodeLinks[i] = -1;
        cell.trafficNodeLinks[i] = -1;
    }
}

// Zeroes only the n x n corner of the height samples, at x × 2049 + y; a tile whose type 0 has no
// model keeps its old contents.
void ResetCityTiles(CCityObject* map)
{
    const int n = GetCityMapSize();
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
        {
            SetCityTile(map, 0, x, y, 0.0f);
            g_TerrainHeights[x * kTerrainRowSamples + y] = 0.0f;
        }
}

// With the start size 1 the width passed is 0, so no block is stamped and only the border is laid.
// With n = 9 the width is 8, so blocks start at 0 and 4 and row 8 is left to the border.
void GenerateCityTiles(CCityObject* map)
{
    g_GuardedTemplateCount = 0;
    const float last = static_cast<float>(GetCityMapSize() - 1);
    FillCityBlocks(map, 0.0f, 0.0f, last, last);
    LayBorder(map);
    WriteLogLine("CGameWorld::[3D City Generated!]");
    WriteLogLine("CGameWorld::[2D City Map Generated!]");
}

void FillCityBlocks(CCityObject* map, float x0, float y0, float width, float height)
{
    // The origin is truncated, and a block is started only while its first tile lies strictly
    // below x0 + width.
    for (int x = static_cast<int>(x0); static_cast<float>(x) < x0 + width; x += kCityBlockSize)
        for (int y = static_cast<int>(y0); static_cast<float>(y) < y0 + height; y += kCityBlockSize)
            PickCityBlockTemplate(map, x, y);
}

// Each try draws a template and a second number: a second number of 1 (one in three) or a shop
// choice stamps the shop block. Any other template except 14 is stamped as drawn. Template 14 is
// stamped only while unused in this generation and when a third draw is not 0 (19 in 20);
// otherwise the loop draws again, so the number of rand calls per block varies.
void PickCityBlockTemplate(CCityObject* map, int x, int y)
{
    for (;;)
    {
        const int t = sys::rand() % kBlockTemplateChoices;
        const int r = sys::rand() % 3;
        if (r == 1 || IsRandomShopChoice(t))
            return StampBlock(map, kRandomShopBlock, x, y);
        if (t != kGuardedTemplate)
            return StampBlock(map, kBlocks[t], x, y);
        if (g_GuardedTemplateCount < 1 && sys::rand() % 20 != 0)
        {
            ++g_GuardedTemplateCount;
            return StampBlock(map, kBlocks[t], x, y);
        }
    }
}

// Rebuilds the eligible list on each call, so every border tile costs a scan of 103 rows.
int PickRandomBorderTileType()
{
    const std::vector<int> types = EligibleBorderTypes();
    if (types.empty())
        return -1;
    return types[sys::rand() % static_cast<int>(types.size())];
}

// Records are scanned in array order, and the first one that is free or holds the same keys is
// taken. The name is cut to 127 characters and always terminated. m_NamedPointCount is not
// changed.
void SetNamedPoint(CCityObject* map, const char* name, int8_t x, int8_t y)
{
    for (CityNamedPoint& point : map->m_NamedPoints)
        if (!point.used || (point.xKey == x && point.yKey == y))
        {
            point.used = 1;
            point.xKey = x;
            point.yKey = y;
            strncpy(point.name, name, kNamedPointNameLength - 1);
            point.name[kNamedPointNameLength - 1] = '\0';
            return;
        }
}

// Only the first used record with both keys is freed, and its name goes back to the unnamed text.
void ClearNamedPoint(CCityObject* map, int8_t x, int8_t y)
{
    for (CityNamedPoint& point : map->m_NamedPoints)
        if (point.used && point.xKey == x && point.yKey == y)
        {
            point.used = 0;
            point.xKey = 0;
            point.yKey = 0;
            strncpy(point.name, kUnnamedPointName, kNamedPointNameLength - 1);
            return;
        }
}

// Zero-filling the name before the copy leaves the whole buffer terminated. The count is set to
// twelve whether or not any record is used.
void ResetNamedPoints(CCityObject* map)
{
    for (CityNamedPoint& point : map->m_NamedPoints)
    {
        point.used = 0;
        point.xKey = 0;
        point.yKey = 0;
        memset(point.name, 0, sizeof(point.name));
        strncpy(point.name, kUnnamedPointName, kNamedPointNameLength - 1);
    }
    map->m_NamedPointCount = kCityNamedPoints;
}

// Each service is called with its name, and the view position is put at the origin afterwards.
void ResetWorldLists()
{
    CallCityWorldService(g_CityWorldServices.m_pfnClearWorldTriggers, "ClearWorldTriggers");
    CallCityWorldService(g_CityWorldServices.m_pfnClearEditorCameraLists, "ClearEditorCameraLists");
    g_pEngineCore->m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}
