// tools/MakeCityMarkers.cpp
//
// Makes the demo tree's cached environment ("data\cache\CachedEnvironment.dat").
// Outside the world editor the game never places the city's street lights,
// traffic lights, street furniture, park props and trees itself: it loads
// them, with the city's buildings, street nodes, traffic-light controllers
// and special buildings, from this file at the world start. So the tool
// builds the city as the game's world start does (the road plan "data\terrain\City_Vectors.svg",
// the 3D roads' surface from the road and junction pieces the tree carries,
// the lots, sub-lots and buildings from the seed) and runs the editor's own
// placement for it.
//
// The seed is the game's default, gv_procedural_map_seed 1000; the road width
// is the one the game builds its lots with once the 3D roads exist (110). The
// pieces are read from the tree's model files (MakeBuildings writes them),
// unrolled as the game's model loader unrolls them (group by group, three
// vertices per triangle), so the tool cuts the same lots as the game.
//
// The traffic-light controllers the file carries hold each light's lamps,
// which are the traffic-light model's "light" joints; that model is written
// by a later generator (MakeWorld), so the tool makes it in memory from the
// same fixture. A city with traffic-light markers but no lit lamp is refused.
//
// Usage: MakeCityMarkers <source root> <game root>. The exit code is 0 only
// when the markers were placed and the whole file written and read back as
// it was written.
#include "city/BuildingMarkers.h"
#include "city/CityLots.h"
#include "city/CityMarkers.h"
#include "city/EnvironmentCache.h"
#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "engine/DataFile.h"
#include "engine/GeometryHelpers.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/system/Paths.h"
#include "terrain/GPUFoliage.h"
#include "tools/fixtures/RoadPieceModels.h"
#include "tools/fixtures/WorldModels.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
    const char  kPlanPath[] = "data\\terrain\\City_Vectors.svg";
    const float kDemoSeed = 1000.0f;
    const int   kExitFailed = 2;

    // The pieces whose triangles make the road surface the lots are cut from.
    const int kSurfacePieces[] = { 233, 235 };

    std::vector<std::unique_ptr<CD3DSkinnedMesh>> g_Pieces;

    const char* StemOf(int type)
    {
        for (const roadpieces::Piece& piece : roadpieces::Pieces())
            if (piece.type == type)
                return piece.stem;
        return nullptr;
    }

    // The model's vertices as the game's loader lays them out.
    void Unroll(const CMS3DXModel& model, CD3DSkinnedMesh* mesh)
    {
        for (const MS3DXGroup& group : model.m_Groups)
        {
            const int32_t start = static_cast<int32_t>(mesh->m_SourceVertices.size());
            for (uint16_t index : group.triangleIndices)
            {
                const MS3DXTriangle& triangle = model.m_Triangles[index];
                for (int k = 0; k < 3; ++k)
                {
                    SkinnedVertex vertex{};
                    const MS3DXVertex& source = model.m_Vertices[triangle.vertexIndices[k]];
                    for (int c = 0; c < 3; ++c)
                        vertex.position[c] = source.position[c];
                    vertex.texCoord[0] = triangle.u[k];
                    vertex.texCoord[1] = triangle.v[k];
                    mesh->m_SourceVertices.push_back(vertex);
                }
            }
            const int32_t count = static_cast<int32_t>(mesh->m_SourceVertices.size()) - start;
            mesh->m_Subsets.push_back({ group.materialIndex + 1, start, count, 0 });
        }
    }

    bool LoadSurfacePieces()
    {
        for (int type : kSurfacePieces)
        {
            const char* stem = StemOf(type);
            if (stem == nullptr)
            {
                std::fprintf(stderr, "MakeCityMarkers: no road piece is model %d\n", type);
                return false;
            }
            const std::string path = std::string("data\\models\\") + stem + "_LOD0.ms3d";
            CMS3DXModel model;
            if (!model.LoadFile(path.c_str()))
            {
                std::fprintf(stderr, "MakeCityMarkers: unable to read %s (MakeBuildings writes it)\n", path.c_str());
                return false;
            }
            g_Pieces.push_back(std::make_unique<CD3DSkinnedMesh>());
            CD3DSkinnedMesh* mesh = g_Pieces.back().get();
            Unroll(model, mesh);
            // The joints too: the street nodes follow the template's
            // traffic and pavement joints.
            mesh->m_pModel = &model;
            mesh->ClassifyJoints();
            mesh->m_pModel = nullptr;
            pEntityModels[type][0] = g_Pieces.back().get();
        }
        return true;
    }

    void ReleaseSurfacePieces()
    {
        for (int type : kSurfacePieces)
            pEntityModels[type][0] = nullptr;
        g_Pieces.clear();
    }

    // The traffic-light model as the game loads it, for the controllers'
    // lamps; no device and no vertex cache are needed for its joints. The
    // mesh owns the model it is made from.
    CD3DSkinnedMesh g_TrafficLightMesh;

    bool LoadTrafficLightModel()
    {
        MS3DFileData file;
        std::vector<uint8_t> bytes;
        if (!worldmodels::Make("trafficlight", &file))
        {
            std::fprintf(stderr, "MakeCityMarkers: no traffic-light model is made\n");
            return false;
        }
        CMS3DWriter::WriteMemory(file, &bytes);
        auto model = std::make_unique<CMS3DXModel>();
        if (!model->LoadMemory(bytes.data(), bytes.size(), "") ||
            FAILED(g_TrafficLightMesh.CreateFromMS3DXFile(model.release(), nullptr, -1, 0, 0)))
        {
            g_TrafficLightMesh.Release();
            std::fprintf(stderr, "MakeCityMarkers: the traffic-light model does not load\n");
            return false;
        }
        pEntityModels[kTrafficLightModel][0] = &g_TrafficLightMesh;
        return true;
    }

    void ReleaseTrafficLightModel()
    {
        pEntityModels[kTrafficLightModel][0] = nullptr;
        g_TrafficLightMesh.Release();
    }

    // The controllers as the game's world start makes them, from the placed
    // markers (the foliage types tell a traffic light) and the model's lamps.
    bool MakeTrafficLightControllers()
    {
        FillFoliageTypeTable();
        if (!LoadTrafficLightModel())
            return false;
        GenerateTrafficLightControllers();
        ReleaseTrafficLightModel();
        int lights = 0, lamps = 0;
        for (const TrafficLightController& controller : g_TrafficLightControllers)
            for (int i = 0; i < controller.lightCount; ++i)
            {
                ++lights;
                lamps += controller.lights[i].lampCount;
            }
        std::printf("MakeCityMarkers: %d traffic-light controllers with %d lights and %d lamps\n",
                    static_cast<int>(g_TrafficLightControllers.size()), lights, lamps);
        if (!g_TrafficLightControllers.empty() && lamps == 0)
        {
            std::fprintf(stderr, "MakeCityMarkers: the traffic lights have no lamps\n");
            return false;
        }
        return true;
    }

    bool BuildCity()
    {
        BuildFastSqrtTable();
        gv_procedural_map_seed = kDemoSeed;
        if (!LoadSvgRoadSystem(kPlanPath) || g_RoadPaths.empty())
        {
            std::fprintf(stderr, "MakeCityMarkers: no roads in %s\n", kPlanPath);
            return false;
        }
        ResetRoadWidth();
        Create3DRoadVertexBuffers();
        // The city generation ends with the street nodes (from the road
        // template's joints), as the game's own start installs it; the file
        // carries them. The city is generated, never read from an earlier
        // file.
        g_pGenerateStreetNodes = &GenerateStreetNodes;
        GenerateProceduralCity(false);
        if (g_HumanNodes.empty() || g_VehicleNodes.empty())
        {
            std::fprintf(stderr, "MakeCityMarkers: the plan gives no street nodes (%d pedestrian, %d vehicle)\n",
                         static_cast<int>(g_HumanNodes.size()), static_cast<int>(g_VehicleNodes.size()));
            return false;
        }
        if (g_CityLots.empty())
        {
            std::fprintf(stderr, "MakeCityMarkers: the plan gives no city lots\n");
            return false;
        }
        return true;
    }

    // The file as written must load, and the loaded city must write the
    // same bytes again.
    bool SavedAndReadBackWhole()
    {
        std::vector<uint8_t> written;
        WriteCachedEnvironment(&written);
        SaveCachedEnvironment();
        std::vector<uint8_t> file;
        if (ReadDataFile(kCachedEnvironmentPath, written.size() + 1, &file) != DATA_FILE_OK || file != written)
            return false;
        ClearFoliageMarkers();
        if (!ReadCachedEnvironment(file.data(), file.size(), kCachedEnvironmentPath))
            return false;
        std::vector<uint8_t> again;
        WriteCachedEnvironment(&again);
        return again == written;
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeCityMarkers <source root> <game root>\n");
        return kExitFailed;
    }
    sys::SetDataRoot(argv[2]);
    const bool built = LoadSurfacePieces() && BuildCity();
    const int placed = built ? PlaceCityMarkers() : 0;
    const bool whole = placed > 0 && MakeTrafficLightControllers() && SavedAndReadBackWhole();
    const int buildings = static_cast<int>(g_ProceduralBuildings.size());
    ClearProceduralCity();
    Release3DRoadVertexBuffers();
    ReleaseSurfacePieces();
    if (!whole)
    {
        std::fprintf(stderr, "MakeCityMarkers: the cached environment was not made\n");
        return kExitFailed;
    }
    std::printf("MakeCityMarkers: %d city markers and %d buildings for the demo plan (seed %d) in %s\n", placed,
                buildings, static_cast<int>(kDemoSeed), kCachedEnvironmentPath);
    return 0;
}
