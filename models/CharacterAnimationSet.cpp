/*
 * Loads the soldier animation set into set 0 of pCharacterAnimations, frees every set together
 * with the entity models, and rebuilds the device-bound parts of both tables around a device
 * reset. LoadAllGPUCharacterAnimations first frees everything through DeleteAllGPUEntityModels,
 * then has the entity models loaded through g_CharacterSetServices, then fills slots 0 to 112 with
 * one file each. DeleteAllCriticalGPUCharacterAssets drops only the effect, the vertex declaration
 * and every mesh's vertex buffer, and keeps the meshes and their vertex copies.
 * RefreshAllCriticalGPUCharacterAssets then rebuilds the buffers from those copies.
 * GetAnimationPhase reads the speed column of kCharacterAnimations.
 */
#include "engine/Console.h"
#include "engine/EngineLog.h"
#include "models/CharacterAnimationSet.h"

#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/system/Paths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Indexed [set][slot]; a null entry is an empty slot, and every deleting path here writes null
// back so later tests of the slot stay valid.
CD3DSkinnedMesh* pCharacterAnimations[kMaxCharacterSets][kCharacterSetSlots];
char             g_CharacterSetNames[kCharacterSetNameTableSize];

// Indexed by slot: entry n names the file of slot n and gives its speed, so the order of this
// table is the slot numbering.
const CharacterAnimation kCharacterAnimations[kNumCharacterAnimations] = {
    { "Idle", 0.25f },
    { "Death", 1.0f },
    { "Crouch", 0.35f },
    { "CrouchShoot", 1.0f },
    { "Run", 1.0f },
    { "CrouchWalk", 0.65f },
    { "Throwing", 1.0f },
    { "Walk", 0.625f },
    { "WalkBack", 0.725f },
    { "WalkLeft", 1.0f },
    { "WalkRight", 1.0f },
    { "Shoot", 1.0f },
    { "ShootAim", 1.0f },
    { "IdleRifle", 1.0f },
    { "ReloadRifle", 1.0f },
    { "MedkitUse", 1.0f },
    { "MedkitIdle", 1.0f },
    { "MedkitRun", 1.0f },
    { "IdleFlashlight", 0.25f },
    { "ShotgunIdle", 0.35f },
    { "ShotgunUse", 1.0f },
    { "ShotgunRun", 1.0f },
    { "ShotgunSprint", 1.0f },
    { "ShotgunReload", 1.0f },
    { "ShotgunCrouchIdle", 0.35f },
    { "ShotgunMelee", 1.0f },
    { "PistolIdle", 0.35f },
    { "PistolUse", 1.0f },
    { "PistolRun", 1.0f },
    { "PistolReload", 1.0f },
    { "PistolCrouchIdle", 0.35f },
    { "PistolMelee", 1.0f },
    { "SMGIdle", 0.31f },
    { "SMGRun", 1.0f },
    { "SMGUse", 1.0f },
    { "SMGSprint", 1.0f },
    { "SMGReload", 1.0f },
    { "SMGCrouchIdle", 0.35f },
    { "SMGMelee", 1.0f },
    { "SAWIdle", 0.25f },
    { "SAWUse", 1.0f },
    { "SAWRun", 1.0f },
    { "SAWSprint", 1.0f },
    { "SAWReload", 1.0f },
    { "SAWCrouchIdle", 0.35f },
    { "SAWMelee", 1.0f },
    { "SCARHIdle", 0.25f },
    { "SCARHUse", 1.0f },
    { "SCARHRun", 1.0f },
    { "SCARHSprint", 1.0f },
    { "SCARHReload", 1.0f },
    { "SCARHCrouchIdle", 0.35f },
    { "SCARHMelee", 1.0f },
    { "SniperIdle", 0.35f },
    { "SniperRun", 1.0f },
    { "SniperUse", 1.0f },
    { "SniperSprint", 1.0f },
    { "SniperReload", 1.0f },
    { "SniperCrouchIdle", 0.35f },
    { "SniperMelee", 1.0f },
    { "FlamethrowerIdle", 0.35f },
    { "FlamethrowerRun", 1.0f },
    { "FlamethrowerUse", 1.0f },
    { "FlamethrowerSprint", 1.0f },
    { "FlamethrowerReload", 1.0f },
    { "FlamethrowerCrouchIdle", 0.35f },
    { "FlamethrowerMelee", 1.0f },
    { "AT4Idle", 0.35f },
    { "AT4Run", 1.0f },
    { "AT4Use", 1.0f },
    { "AT4Sprint", 1.0f },
    { "AT4Reload", 1.0f },
    { "AT4CrouchIdle", 0.35f },
    { "AT4Melee", 1.0f },
    { "JumpIdle", 1.0f },
    { "Sprint", 1.0f },
    { "Swimming", 0.55f },
    { "IdleCheckWeapon", 0.25f },
    { "IdleWatching", 0.25f },
    { "Run_New", 1.0f },
    { "UseEnvironment", 1.0f },
    { "JumpRunning", 1.0f },
    { "JumpWalking", 1.0f },
    { "UseFlashlight", 1.0f },
    { "ClimbLadder", 1.0f },
    { "Patrol", 1.0f },
    { "TreadWater", 0.45f },
    { "DriveHummer", 1.0f },
    { "DriveCargoTruck", 1.0f },
    { "DriveDuneBuggy", 1.0f },
    { "PunchRightMelee", 1.0f },
    { "PunchLeftMelee", 1.0f },
    { "M4Idle", 0.25f },
    { "M4Use", 1.0f },
    { "M4Run", 1.0f },
    { "Robbery", 0.32f },
    { "Scared", 0.35f },
    { "USPIdle", 0.25f },
    { "USPUse", 1.0f },
    { "USPRun", 1.0f },
    { "AUGIdle", 0.25f },
    { "AUGUse", 1.0f },
    { "AUGRun", 1.0f },
    { "TEC9Idle", 0.25f },
    { "TEC9Use", 1.0f },
    { "TEC9Run", 1.0f },
    { "AK47Idle", 0.25f },
    { "AK47Use", 1.0f },
    { "AK47Run", 1.0f },
    { "G3Idle", 0.25f },
    { "G3Use", 1.0f },
    { "G3Run", 1.0f },
    { "InjuredWalk", 1.0f },
};

namespace
{
    // Loaded through the engine package on each refresh, after the old effect has been released.
    const char kEntityEffectPath[] = "data\\shaders\\entityrender.shader";
    const int  kLastSpeedSlot = 109;   // slots above it play at normal speed

    // Releases and nulls the shared entity effect, so a second call or a call with no effect
    // loaded does nothing.
    void ReleaseEntityEffect()
    {
        if (pEntityEffect)
        {
            pEntityEffect->Release();
            pEntityEffect = nullptr;
        }
    }

    void ReleaseEntityDeclaration()
    {
        if (g_pEntityVertexDeclaration)
        {
            g_pEntityVertexDeclaration->Release();
            g_pEntityVertexDeclaration = nullptr;
        }
    }

    // Drops only the device buffer; the mesh and its working vertex copy stay, and
    // RecreateVertexBuffer rebuilds from them. A null mesh is allowed.
    void ReleaseVertexBuffer(CD3DSkinnedMesh* mesh)
    {
        if (mesh && mesh->m_pVertexBuffer)
        {
            mesh->m_pVertexBuffer->Release();
            mesh->m_pVertexBuffer = nullptr;
        }
    }

    // Makes the mesh's vertex buffer again from its working copy; false when
    // the buffer cannot be created.
    bool RecreateVertexBuffer(CD3DSkinnedMesh* mesh)
    {
        // No vertices means nothing to build, and this counts as success so the refresh logs no
        // error.
        if (mesh->m_WorkVertices.empty())
            return true;
        // Any buffer still held is released before a new one is created, so a repeated refresh
        // does not leave the old buffer behind.
        ReleaseVertexBuffer(mesh);
        // A mesh built without its own device falls back to the global one.
        IDirect3DDevice9* device = mesh->m_pDevice ? mesh->m_pDevice : g_pD3DDevice;
        // The size in bytes is the vertex count times sizeof(SkinnedVertex). A default-pool buffer
        // is lost on a device reset, which is why the delete and refresh pair handles these
        // buffers.
        if (!device ||
            FAILED(device->CreateVertexBuffer(static_cast<uint32_t>(mesh->m_WorkVertices.size() * sizeof(SkinnedVertex)),
                                              D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &mesh->m_pVertexBuffer,
                                              nullptr)))
        {
            // Set to null again, so users see a mesh with no buffer rather than a half-made one.
            mesh->m_pVertexBuffer = nullptr;
            return false;
        }
        // Fills the new buffer from the working copy.
        mesh->UploadVertices();
        return true;
    }

    // One slot of the soldier set: its file, or the dummy when the file is
    // missing; an animation that cannot be read leaves the slot empty.
    CD3DSkinnedMesh* LoadCharacterAnimation(int slot, const char* setName)
    {
        char path[512];
        // For slot 0 this builds data\models\SoldierAnim_Idle.ms3d.
        int length =
            snprintf(path, sizeof path, kCharacterAnimationPathFormat, setName, kCharacterAnimations[slot].m_Action);
        // The existence test runs only on a path that fitted; a cut path goes straight to the
        // error below.
        if (length >= 0 && static_cast<size_t>(length) < sizeof path && !sys::FileExists(path))
        {
            WriteLogLine("<b><font color=red>WARNING: Animation '%s' not found! Using dummy "
                                  "animation!</font></b>",
                                  path);
            // The dummy path replaces the missing one; if the dummy is missing too, LoadFile below
            // fails and the slot stays null.
            length = snprintf(path, sizeof path, kCharacterAnimationDummyFormat, setName);
        }
        // snprintf returns the length it wanted, so a value of sizeof path or more means the path
        // was cut.
        if (length < 0 || static_cast<size_t>(length) >= sizeof path)
        {
            WriteLogLine("ERROR! The animation path of set '%s' is too long!", setName);
            return nullptr;
        }
        CMS3DXModel* model = new CMS3DXModel;
        if (!model->LoadFile(path))
        {
            WriteLogLine("ERROR! Failed to load animation '%s'!", path);
            delete model;
            return nullptr;
        }
        CD3DSkinnedMesh* mesh = new CD3DSkinnedMesh;
        if (FAILED(mesh->CreateFromMS3DXFile(model, g_pD3DDevice, -1, 0, 0)))
        {
            WriteLogLine("ERROR! Failed to build animation '%s'!", path);
            return mesh;   // kept without a vertex buffer: it draws nothing
        }
        // Vertices left dirty by the build are uploaded once here, with the flag cleared first.
        if (mesh->m_bVerticesDirty)
        {
            mesh->m_bVerticesDirty = 0;
            mesh->UploadVertices();
        }
        mesh->m_bUseDefaultMaterial = 0;
        g_Console.Printf("\tLoaded character animation with %0.1f animation frames / %d subsets / %d "
                                  "triangles / %d verts / %d bones",
                                  mesh->GetTotalFrames(), mesh->GetNumSubsets(), model->GetNumTriangles(),
                                  model->GetNumVertices(), model->GetNumJoints());
        return mesh;
    }
}

void LoadAllGPUCharacterAnimations()
{
    // Frees every set and the entity models first, so a second load replaces rather than adds, and
    // slots 113 to 255 end up null.
    DeleteAllGPUEntityModels();
    // The entity models load before the set; with the default table this call is a no-op and no
    // models are loaded.
    g_CharacterSetServices.m_pfnLoadEntityModels();
    g_Console.Printf("LOADING ALL GPU CHARACTER ANIMATIONS...");
    // Copies the set name into the shared table. Passing it through %s keeps it from being read as
    // a format, and the name is cut to fit the table.
    snprintf(g_CharacterSetNames, sizeof g_CharacterSetNames, "%s", kCharacterSetName);
    // Only set 0 is filled; a slot whose file cannot be read or built stays null or keeps a mesh
    // with no buffer.
    for (int slot = 0; slot < kNumCharacterAnimations; ++slot)
        pCharacterAnimations[0][slot] = LoadCharacterAnimation(slot, g_CharacterSetNames);
}

void DeleteAllGPUEntityModels()
{
    WriteLogLine("Deleting all GPU entity models...");
    // The entity models go first, then every slot of every set, whether it was loaded or not.
    ReleaseEntityModels();
    WriteLogLine("Deleting all character animations...");
    for (auto& set : pCharacterAnimations)
        for (CD3DSkinnedMesh*& mesh : set)
            if (mesh)
            {
                // Release runs before delete, and the slot is then nulled so a later load or
                // refresh sees it as empty.
                mesh->Release();
                delete mesh;
                mesh = nullptr;
            }
}

float GetAnimationPhase(int32_t slot, double t)
{
    // Negative slots and slots above 109 loop at speed 1. Example: slot 0 (Idle, 0.25) at t = 5
    // gives 1.25, and the fraction 0.25 is returned.
    double speed = slot >= 0 && slot <= kLastSpeedSlot ? kCharacterAnimations[slot].m_Speed : 1.0;
    double whole = 0.0;
    // modf keeps the sign, so a negative t gives a phase in (-1, 0].
    return static_cast<float>(std::modf(speed * t, &whole));
}

void CD3DSkinnedMesh::DeleteAllCriticalGPUCharacterAssets()
{
    WriteLogLine("Deleting all critical GPU character assets...");
    // Only device-bound resources are released; the meshes and their vertex copies remain for the
    // refresh.
    ReleaseEntityDeclaration();
    ReleaseEntityEffect();
    // Covers every model and every LOD; null meshes are skipped inside ReleaseVertexBuffer.
    for (auto& model : pEntityModels)
        for (CD3DSkinnedMesh* mesh : model)
            ReleaseVertexBuffer(mesh);
    for (auto& set : pCharacterAnimations)
        for (CD3DSkinnedMesh* mesh : set)
            ReleaseVertexBuffer(mesh);
}

// A mesh whose buffer cannot be made is logged and left without one (it then
// draws nothing); the refresh goes on with the others.
void CD3DSkinnedMesh::RefreshAllCriticalGPUCharacterAssets()
{
    g_pEngineCore->ShowLoading("Loading...", "Refreshing Critical GPU Character Assets");
    WriteLogLine("Refreshing all critical GPU character assets...");
    ReleaseEntityEffect();
    // RenderGPUCharacters draws nothing while pEntityEffect is null.
    g_pEngineCore->m_Package.LoadEffect(kEntityEffectPath, &pEntityEffect);
    ReleaseEntityDeclaration();
    CreateEntityVertexDeclaration();

    // Every LOD of every model is rebuilt; a failure is logged with its indices and the loop goes
    // on.
    for (int model = 0; model < kMaxEntityModels; ++model)
        for (int lod = 0; lod < kEntityModelLods; ++lod)
            if (pEntityModels[model][lod] && !RecreateVertexBuffer(pEntityModels[model][lod]))
                g_Console.Printf("ERROR! CreateVertexBuffer failed in "
                                          "CD3DSkinnedMesh::RefreshAllCriticalGPUCharacterAssets() - pEntityModels "
                                          "( %d %d )",
                                          model, lod);

    g_pEngineCore->ShowLoading("Loading...", "[Processing: Character Animations]");
    // The same happens for every slot of every set; empty slots are skipped.
    for (int set = 0; set < kMaxCharacterSets; ++set)
        for (int slot = 0; slot < kCharacterSetSlots; ++slot)
            if (pCharacterAnimations[set][slot] && !RecreateVertexBuffer(pCharacterAnimations[set][slot]))
                g_Console.Printf("ERROR! CreateVertexBuffer failed in "
                                          "CD3DSkinnedMesh::RefreshAllCriticalGPUCharacterAssets() - "
                                          "pCharacterAnimations ( %d, %d )",
                                          set, slot);
}

// Without the game (the models' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit CharacterSetServices g_CharacterSetServices = { [] {} };
