/*
 * Loads rows of the city tile set. Each load releases the row, stores the caller's fields, loads
 * the model through the engine package and records the model's top height. Every type but the
 * empty-building type then also counts toward g_LoadedCityTileTypes and gets collision data.
 * Collision comes from one group of a model: for category-2 types, the group of type 2's model, so
 * type 2 has to be loaded before them or they get none. The group's triangles are unrolled into
 * three vertices each, turned for every rotation and bounded per rotation; ReleaseCityTileType
 * frees all of this and resets the row.
 */
#include "city/CityFloatRules.h"

#include "city/CityTileSet.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "models/VX_Model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

CityTileType g_CityTileSet[kCityTileSetSize];
int32_t      g_LoadedCityTileTypes = 0;

namespace
{
    const int   kCollisionSourceOfShops = 2;     // shop tiles collide as type 2
    const int   kWaterTileType          = 32;
    const char  kCollisionGroupName[]   = "collision";
    const float kRotationStepRadians    = 3.14159265358979f / 2.0f;

    // These types look for a group literally named "collision": 36, 61, 62, 95, 96, and every type
    // above the empty-building type.
    bool NamesItsCollisionGroup(int type)
    {
        return type == 36 || type == 61 || type == 62 || type == 95 || type == 96 || type > kEmptyBuildingTileType;
    }

    // Starts from 0, so the result is never negative; a model with no vertices gives 0.
    float TopHeight(const CModel& model)
    {
        float top = 0.0f;
        for (int i = 0; i < model.m_NumVertices; ++i)
            top = std::max(top, model.m_pVertices[i].m_Location[1] * kCityTileScale + kCityTileTopMargin);
        return top;
    }

    // The model and group that a type collides with; false when it has none.
    bool FindCollisionGroup(int type, const CModel** model, int* group)
    {
        const int source = g_CityTileSet[type].category == 2 ? kCollisionSourceOfShops : type;
        const CityTileType& row = g_CityTileSet[source];
        // The water type and a source without a model never collide.
        if (row.model == nullptr || source == kWaterTileType)
            return false;
        const CModel& m = *row.model;
        // A source of category 0 or 1 needs more than two groups to collide.
        if (row.category <= 1 && m.m_NumGroups <= 2)
            return false;
        *group = m.m_NumGroups > 2 ? 2 : 1;
        // A named search overrides the default with the last group named "collision" and logs
        // every named group it passes.
        if (NamesItsCollisionGroup(type))
            for (int g = 0; g < m.m_NumGroups; ++g)
            {
                if (m.m_pGroups[g].m_Name[0] == '\0')
                    continue;
                g_Console.Printf("Tile %d - Mesh %d - %s / %d triangles", type, g, m.m_pGroups[g].m_Name,
                                 m.m_pGroups[g].m_NumTriangles);
                if (strcmp(m.m_pGroups[g].m_Name, kCollisionGroupName) == 0)
                    *group = g;
            }
        *model = &m;
        // Fails when the chosen group does not exist: a shop source whose model has a single group
        // picks group 1, and 1 < 1 is false.
        return *group < m.m_NumGroups;
    }

    // The group's corners, unrolled, turned by each rotation and scaled.
    void BuildCollision(CityTileType* row, const CModel& model, const ModelGroup& group)
    {
        // Rotation r turns by r × 90 degrees: x' = (x cos + z sin) × scale and z' = -(z cos - x
        // sin) × scale. At r = 0 this is (x, -z) scaled; at r = 1 it is (z, x) scaled. Bounds
        // start at ±FLT_MAX and shrink to the written vertices.
        const int triangles = group.m_NumTriangles;
        row->collisionTriangleCount = triangles;
        row->collisionVertexCount = 3 * triangles;
        row->collisionTriangles = new CityTileCollisionTriangle[triangles];
        for (int r = 0; r < kCityTileRotations; ++r)
        {
            const float c = cosf(r * kRotationStepRadians), s = sinf(r * kRotationStepRadians);
            CityTileCollisionVertex* out = new CityTileCollisionVertex[row->collisionVertexCount];
            CityTileBounds& bounds = row->bounds[r];
            bounds.minimum = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
            bounds.maximum = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
            for (int t = 0; t < triangles; ++t)
            {
                const ModelTriangle& triangle = model.m_pTriangles[group.m_pTriangleIndices[t]];
                for (int corner = 0; corner < 3; ++corner)
                {
                    const float* p = model.m_pVertices[triangle.m_VertexIndices[corner]].m_Location;
                    CityTileCollisionVertex& v = out[3 * t + corner];
                    v = { (p[0] * c + p[2] * s) * kCityTileScale, p[1] * kCityTileScale,
                          (p[2] * c - p[0] * s) * -kCityTileScale, 0.0f };
                    bounds.minimum = D3DXVECTOR3(std::min(bounds.minimum.x, v.x), std::min(bounds.minimum.y, v.y),
                                                 std::min(bounds.minimum.z, v.z));
                    bounds.maximum = D3DXVECTOR3(std::max(bounds.maximum.x, v.x), std::max(bounds.maximum.y, v.y),
                                                 std::max(bounds.maximum.z, v.z));
                }
            }
            row->collisionVertices[r] = out;
        }
        // One index list serves every rotation, because triangle t always uses vertices 3t, 3t + 1
        // and 3t + 2.
        for (int t = 0; t < triangles; ++t)
            row->collisionTriangles[t] = { { 3 * t, 3 * t + 1, 3 * t + 2 }, { 0, 0, 0 } };
    }

    void PrepareCollision(int type)
    {
        const CModel* model = nullptr;
        int group = 0;
        if (!FindCollisionGroup(type, &model, &group))
            return;
        const ModelGroup& g = model->m_pGroups[group];
        g_Console.Printf("Tile %d - %d collision triangles", type, g.m_NumTriangles);
        BuildCollision(&g_CityTileSet[type], *model, g);
    }
}

bool LoadCityTileMesh(int type, const char* modelFile, uint8_t flag1, uint8_t flag2, uint8_t category,
                      const char* name, int8_t shopIndex, float width, float depth)
{
    // An out-of-range type is rejected before anything is released.
    if (type < 0 || type >= kCityTileSetSize)
    {
        g_Console.Printf("ERROR! City tile type %d is outside the tile set!", type);
        return false;
    }
    // Releasing first means a reload frees the previous model and collision arrays before the row
    // is refilled.
    ReleaseCityTileType(type);
    CityTileType& row = g_CityTileSet[type];
    row.shopIndex = shopIndex;
    row.flag1 = flag1;
    row.flag2 = flag2;
    row.category = category;
    row.blockWidth = width;
    row.blockDepth = depth;
    strncpy(row.name, name, kCityTileTypeNameLength - 1);
    row.name[kCityTileTypeNameLength - 1] = '\0';
    CModel* model = new CModel();
    model->Init();
    if (!g_pEngineCore->m_Package.LoadModel(modelFile, model))
    {
        g_Console.Printf("ERROR! Unable to load city tile model '%s', tile type %d stays missing!", modelFile, type);
        model->Destroy();
        delete model;
        return false;
    }
    row.model = model;
    row.topHeight = TopHeight(*model);
    // The empty-building type gets a model and a height but is neither counted nor given
    // collision.
    if (type == kEmptyBuildingTileType)
        return true;
    ++g_LoadedCityTileTypes;
    PrepareCollision(type);
    return true;
}

void ReleaseCityTileType(int type)
{
    if (type < 0 || type >= kCityTileSetSize)
        return;
    CityTileType& row = g_CityTileSet[type];
    if (row.model != nullptr)
    {
        row.model->Destroy();
        delete row.model;
    }
    for (CityTileCollisionVertex*& vertices : row.collisionVertices)
    {
        delete[] vertices;
        vertices = nullptr;
    }
    delete[] row.collisionTriangles;
    // Resetting the row after freeing leaves its pointers empty, so a second release frees nothing
    // twice.
    row = CityTileType();
}
