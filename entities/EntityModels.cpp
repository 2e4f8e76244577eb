/*
 * Loads every entity type's models into pEntityModels at startup. The run first releases old
 * models, empties g_EntityDescriptions and rereads the base and mod description files in that
 * order. Next it loads the entity shader effect and vertex declaration, and it stops there if the
 * declaration fails or no descriptions were read. Each type's level-of-detail files are read,
 * built into skinned meshes at a texture level chosen from the type's category, and stored per
 * type and level. The server model cache is then saved and loaded, and named texture bank entries
 * are marked as interior.
 */
#include "entities/EntityModels.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineLog.h"
#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "entities/ServerModelCache.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "models/TextureBank.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace
{
    const char   kEntityEffectPath[] = "data\\shaders\\entityrender.shader";
    const char   kDescriptionFiles[2][40] = { "data\\EntityDescriptions.xml", "data\\ModEntityDescriptions.xml" };
    const double kEntityMemoryKB = 8355.3;   // the figure the load reports, whatever the models take
    const int    kMinTextureLevel = 1;
    const int    kMaxTextureLevel = 4;


    // Texture bank entries whose names hold one of these are interior materials.
    const char* const kInteriorMaterials[] = {
        "SwishInterior",   "Bank_Safebox",       "Bank_Seal",       "Bank_Wallpaper",   "Bank_Floor_TileEdge",
        "Bank_Concrete",   "Bank_Floor",         "Bank_Ceiling",    "Bank_FloorTile",   "Bank_InteriorDesk",
        "Bank_Interior_Wall", "Bank_SafeMetalEdge", "Bank_SafeMetal", "Bank_Partition", "Bank_OfficeDesk",
        "Bank_ChairPlastic", "Bank_ChairCloth",  "Bank_LeaveMain",  "Bank_Wallpaper",   "GangHQ_Interior",
        "GangHQ_Extras",   "GangHQ_Painting",    "GangHQ_Crates",   "GangHQ_Lamp",      "Couch",
        "Carpet",          "VigilanteHQ_Base",   "VigilanteHQ_Bathroom",
    };

    // Categories whose textures load one level coarser than the type's bias.
    const char* const kCoarserCategories[] = { "prop", "terrain", "environment", "character",
                                               "vehicle", "weapon", "detail" };

    // The texture level of a type's models, 1 (finest) to 4.
    int32_t TextureLevelOf(const EntityDescription& type)
    {
        // Categories are compared in lower case, so "Vehicle" and "vehicle" are treated alike.
        std::string category = type.Category;
        std::transform(category.begin(), category.end(), category.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Worked cases: category "vehicle" with bias 1 gives 2. "none" with bias 0 gives 0,
        // clamped to 1. Any other category gives 1 whatever its bias. "prop" with bias 4 gives 5,
        // clamped to 4.
        int32_t level = 1;
        if (category == "none")
            level = type.TextureLODBias;
        for (const char* coarser : kCoarserCategories)
            if (category == coarser)
                level = type.TextureLODBias + 1;
        return std::clamp(level, kMinTextureLevel, kMaxTextureLevel);
    }

    // Reads and builds one model file; null, logged, when it cannot.
    CD3DSkinnedMesh* BuildEntityModel(const EntityDescription& type, const char* path)
    {
        CMS3DXModel* model = new CMS3DXModel;
        // The model object is deleted here only when its file cannot be read.
        if (!model->LoadFile(path))
        {
            WriteLogLine("ERROR! Unable to read entity model '%s' in LoadAllGPUEntityModels()", path);
            delete model;
            return nullptr;
        }
        CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh;
        if (FAILED(mesh->CreateFromMS3DXFile(model, g_pD3DDevice, TextureLevelOf(type), type.MeshMender ? 1 : 0,
                                             type.SmoothNormals ? 1 : 0)))
        {
            WriteLogLine("ERROR! Unable to build entity model '%s' in LoadAllGPUEntityModels()", path);
            mesh->Release();
            delete mesh;
            return nullptr;
        }
        // The flag is cleared before UploadVertices, so vertices marked dirty by the build are
        // uploaded once.
        if (mesh->m_bVerticesDirty)
        {
            mesh->m_bVerticesDirty = 0;
            mesh->UploadVertices();
        }
        // The description's booleans are stored as 1 or 0 on the mesh.
        mesh->m_bCanBeInstanced = type.CanBeInstanced ? 1 : 0;
        mesh->m_bCanBePortal = type.CanBePortal ? 1 : 0;
        WriteLogLine("<b><font color=green>\t\t\t\tSUCESSFULLY Loaded entity model '%s' (%s, #%d) with %0.1f animation "
                     "frames / %d subsets / %d triangles / %d verts / %d bones</font></b>",
                     path, type.Identifier.c_str(), type.Index, mesh->GetTotalFrames(), mesh->GetNumSubsets(),
                     model->GetNumTriangles(), model->GetNumVertices(), model->GetNumJoints());
        return mesh;
    }

    // Both levels of detail of one type; a missing first level is logged.
    void LoadTypeModels(int32_t type)
    {
        const EntityDescription& description = g_EntityDescriptions[static_cast<size_t>(type)];
        for (int32_t level = 0; level < kEntityModelLods; ++level)
        {
            char path[1024];
            // Files are named from the description's model path plus "_LOD<level>.ms3d", so a path
            // X gives X_LOD0.ms3d and X_LOD1.ms3d.
            snprintf(path, sizeof path, "%s_LOD%d.ms3d", description.ModelPath.c_str(), level);
            if (!sys::FileExists(path))
            {
                // A missing file leaves a null slot, as does a failed build, so ModelAt reports no
                // model there and MeshRayTest falls back to level 0. Only a missing level 0 is
                // logged.
                pEntityModels[type][level] = nullptr;
                if (level == 0)
                    WriteLogLine("<b><font color=red>Error - [FAILED to load model LOD0 file %s in "
                                 "LoadAllGPUEntityModels()]</font></b>",
                                 path);
                continue;
            }
            pEntityModels[type][level] = BuildEntityModel(description, path);
        }
    }

    void MarkInteriorMaterials()
    {
        g_Console.Printf("SETTING TEXTURE BANK WORLD MATERIALS...");
        g_Console.Printf("SETTING TEXTURE BANK INTERIOR MATERIALS...");
        for (const char* material : kInteriorMaterials)
            g_Engine.m_TextureBank.SetEntryInterior(material);
    }
}

void LoadAllGPUEntityModels()
{
    // Old models are released before the description list is emptied and refilled, so no slot
    // keeps a model from the previous list.
    ReleaseEntityModels();
    g_EntityDescriptions.clear();
    for (const char* file : kDescriptionFiles)
        LoadEntityDescriptions(&g_Engine, file);

    CGameEngine::ShowLoadingScreen("Loading entities...", &g_Engine, nullptr);
    g_Console.Printf("MAX ENTITY MEMORY USAGE: %0.1fKB", kEntityMemoryKB);
    g_Engine.m_Package.LoadEffect(kEntityEffectPath, &pEntityEffect);
    // Without the vertex declaration no model is loaded, and the server cache and interior marks
    // are skipped too.
    if (!CreateEntityVertexDeclaration())
        return;
    if (g_EntityDescriptions.empty())
    {
        g_Console.Printf("WARNING: No entities found in definition .xml file!");
        return;
    }

    LoadEntityTypeModels();
    // The cache is written from the models just built and then read back.
    SaveServerModelCache();
    LoadServerModelCache();
    MarkInteriorMaterials();
}

void LoadEntityTypeModels()
{
    g_Console.Printf("Loading all entities...");
    // Types past the end of a short list have no description and no model.
    const int32_t types = std::min(kMaxEntityTypes, static_cast<int32_t>(g_EntityDescriptions.size()));
    for (int32_t type = 0; type < types; ++type)
    {
        // Integer percentage against kMaxEntityTypes rather than the loaded count, so a short list
        // never shows 100 until it is set after the loop.
        g_LoadingProgress = type * 100 / kMaxEntityTypes;
        // Reading and building every model takes many seconds; the loading
        // screen is drawn again between types so its timer keeps running.
        CGameEngine::DrawLoadingProgress(&g_Engine, "Loading entity models [%d%%]...", g_LoadingProgress);
        LoadTypeModels(type);
    }
    g_LoadingProgress = 100;
    // The total is divided by 1000 to print it in seconds.
    g_Console.Printf("TOTAL MODEL LOAD TIME IN SECONDS = %0.1f", g_TotalModelLoadTime / 1000.0);
}

