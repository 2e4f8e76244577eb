// The program's answers to what the engine's services ask of the subsystems
// above them, and to what the entity world asks of the world around it.
// The services' tables (defined in engine/) are filled before main runs, the
// others are constant-initialised; tests replace a table and put the game's back.
#include "engine/GUIServices.h"
#include "engine/ViewServices.h"
#include "engine/XAudio.h"
#include "entities/EntityWorldServices.h"

#include "editor/WorldEditor.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "models/D3DSkinnedMesh.h"
#include "entities/EntitySoundSources.h"
#include "entities/PlayerView.h"
#include "net/Client.h"
#include "render/ParticlePool.h"
#include "render/Camera.h"
#include "render/DecalPool.h"
#include "render/HDRFrame.h"
#include "render/Lights.h"
#include "render/VisibilityCells.h"
#include "terrain/Terrain.h"
#include "ui/CameraConfinement.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/Explosions.h"
#include "world/VehicleSeats.h"
#include "world/Weather.h"

namespace
{
    bool      IsMenuScreen()     { return g_Engine.m_GUI.menuScreen != 0; }
    int       OpenWindowCount()  { return g_Engine.m_GUI.openCount; }
    CD3DFont* TitleFont()        { return g_Engine.m_GUI.titleFont; }
    CD3DFont* TextFont()         { return g_Engine.m_GUI.textFont; }
    void      OnKeyDown(unsigned int key) { g_Engine.m_GUI.HandleKeyDown(key); }

    // While the chat line is open, a character goes to the chat line only when no control is
    // active; otherwise it is dropped. While the chat line is closed, it goes to the GUI's text
    // entry narrowed to char, so a value outside char's range does not arrive unchanged.
    void OnChar(int character)
    {
        if (chatInputOpen)
        {
            if (!activeControl)
                HandleChatInputChar(character);
        }
        else
            g_Engine.m_GUI.HandleTextEntryChar(static_cast<char>(character));
    }
}

// The pointers fill GUIServices positionally, so their order here must follow the order of the
// struct's members.
constexpr GUIServices kGameGUIServices = { &IsMenuScreen, &OpenWindowCount, &TitleFont, &TextFont, &OnKeyDown,
                                              &OnChar };
// The table is assigned while this bool is dynamically initialised before main. The bool's only
// role is to give that assignment an initializer to run in, and its value is never read.
[[maybe_unused]] const bool g_GUIServicesFilled = (g_GUIServices = kGameGUIServices, true);

namespace
{
    // Each int flag becomes a bool by comparing it with zero, and followsEntity is true whenever
    // any entity is controlled. The pitch and firing zoom are copied as they stand.
    void GetProjectionView(ProjectionView* view)
    {
        view->followsEntity = g_pControlledEntity != nullptr;
        view->firstPerson = g_bFirstPersonCamera != 0;
        view->cinematic = g_bCinematicCamera != 0;
        view->vehiclePitch = g_VehicleCameraPitch;
        view->zoomed = g_ZoomFlag != 0;
        view->firingZoom = g_PlayerView.m_FiringZoom;
    }

    // The flag is only ever set to 1 here; nothing in this table clears it.
    void  SetFirstPersonCamera()   { g_bFirstPersonCamera = 1; }
    bool  IsEditorActive()         { return g_WorldEditorActive != 0; }
    int   ConfinedCameraFlag()     { return g_ConfinedCameraFlag; }
    int   ScenarioCameraFlag()     { return g_ScenarioCameraFlag; }
}

constexpr ViewServices kGameViewServices = { &GetProjectionView, &SetFirstPersonCamera, &IsEditorActive,
                                             &ConfinedCameraFlag, &ScenarioCameraFlag };
[[maybe_unused]] const bool g_ViewServicesFilled = (g_ViewServices = kGameViewServices, true);

namespace
{
    void GatherSoundWorldView(SoundWorldView* view)
    {
        view->editor = g_WorldEditorActive != 0;
        view->muffled = g_bCameraUnderwater != 0;
        // Any negative cell index, for example -1, counts as being outside a building.
        view->insideBuilding = g_ViewerCell >= 0;   // the interiors are the visibility cells
        view->rain = g_WeatherIntensities.m_Rain;
    }
}

// FindLoopSoundSource is handed over directly, with no wrapper, so the sound engine calls the
// entity code's own function.
constexpr SoundServices kGameSoundServices = { &GatherSoundWorldView, &FindLoopSoundSource };
[[maybe_unused]] const bool g_SoundServicesFilled = (g_SoundServices = kGameSoundServices, true);

// The entity world's services. Where the owner has no function yet the least
// answer stands here and records its call.
namespace
{
    // The landscape does not keep its water height yet: the height it has
    // when the program starts.
    const int32_t kWaterHeightAtStart = 1050;

    bool IsClientConnected() { return g_Client.IsConnected(); }

    bool IsLocalEntity(int32_t slot) { return IsLocallyControlledEntity(slot); }

    // The client's ping is narrowed to int32_t, the width the entity world expects.
    int32_t GetServerPing() { return int32_t(g_Client.GetServerPing()); }

    void ClearDecalsOfEntity(int32_t slot) { ClearEntityDecals(slot); }

    void CreateWorldExplosion(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float size,
                              bool effectsOnly, int32_t attacker, float pushScale)
    {
        // The bool becomes 1 or 0 because ExplosionInfo stores that member as a number. The fields
        // follow ExplosionInfo's order: position, direction, size, flag, attacker, push scale.
        CreateExplosion(ExplosionInfo{ position, direction, size, effectsOnly ? 1 : 0, attacker, pushScale });
    }

    // One particle of the pool. The pool draws its own start angle and
    // frame, so the caller's rotation and frame variant are not kept.
    void SpawnPoolParticle(int32_t kind, const D3DXVECTOR3& position, float size, float lifeMs,
                           const D3DXVECTOR3& velocity, float /*rotation*/, float /*frame*/)
    {
        // The lifetime is truncated toward zero, so 250.9 ms becomes 250. The velocity is split
        // into its three components.
        SpawnParticle(kind, position.x, position.y, position.z, size, static_cast<int32_t>(lifeMs), velocity.x,
                      velocity.y, velocity.z);
    }

    // The entity is dereferenced without a check, so callers must pass a live entity.
    void FillEntityEmitterPoints(CBaseEntity* entity) { entity->FillEmitterPoints(); }

    // Whether any light of the scene reaches the point (the entity's own
    // lights excluded).
    bool GatherNearbyLights(float x, float y, float z, int32_t slot)
    {
        // All of GetLightingAtPoint's outputs are null, so only its returned value is used. A
        // result of zero or below means no light reaches the point.
        return GetLightingAtPoint(nullptr, nullptr, slot, x, y, z, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr) > 0;
    }

    int32_t FindCellOfPoint(float x, float y, float z) { return FindCellAtPoint(x, y, z); }
    int32_t FindCellContaining(const OrientedBox& box) { return FindCellForBox(box); }

    // Both answers are constant: there is never a single-type display, and the water height never
    // changes from its value at start.
    bool IsSingleTypeDisplay() { return false; }
    int32_t WaterHeightAtStart() { return kWaterHeightAtStart; }
    bool IsWorldEditorActive() { return g_WorldEditorActive != 0; }
}

// The order must follow EntityWorldServices' members. ExitVehicle is used as it stands, with no
// wrapper.
constexpr EntityWorldServices kGameEntityWorldServices = {
    &IsClientConnected,
    &IsLocalEntity,
    &GetServerPing,
    &ExitVehicle,
    &ClearDecalsOfEntity,
    &CreateWorldExplosion,
    &SpawnPoolParticle,
    &FillEntityEmitterPoints,
    &GatherNearbyLights,
    &FindCellOfPoint,
    &FindCellContaining,
    &IsSingleTypeDisplay,
    &WaterHeightAtStart,
    &IsWorldEditorActive,
};
// constinit makes the definition fail to compile unless it is constant-initialised. Code running
// in other files' static initializers therefore already finds the game's functions here.
constinit EntityWorldServices g_EntityWorldServices = kGameEntityWorldServices;

namespace
{
    // The function returns false, leaving out untouched, for a slot outside 0..kMaxEntities-1, an
    // empty slot, or a type outside the description list. Type -1 is one example.
    bool GetCellEntity(int32_t slot, CellEntity* out)
    {
        CBaseEntity* e = slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
        if (!e || e->m_Type < 0 || e->m_Type >= static_cast<int32_t>(g_EntityDescriptions.size()))
            return false;
        out->isCellType = g_EntityDescriptions[e->m_Type].CanBePortal;
        out->active = e->m_bActive;
        out->box = e->m_Box;
        out->orientation = e->m_matOrientation;
        out->position = e->m_vPosition;
        out->modelScale = e->GetModelScale();
        // The model comes only from the first model of the type's row, and only for a type below
        // kMaxEntityModels. With no mesh, model is null but the entity is still reported.
        CD3DSkinnedMesh* mesh = e->m_Type < kMaxEntityModels ? pEntityModels[e->m_Type][0] : nullptr;
        out->model = mesh ? mesh->m_pModel : nullptr;
        return true;
    }

    void SetEntityCell(int32_t slot, int32_t cell)
    {
        // Invalid or empty slots are ignored silently.
        if (slot >= 0 && slot < kMaxEntities && g_pEntities[slot])
            g_pEntities[slot]->m_VisibilityCell = cell;
    }

    bool IsBoxOutsideViewFrustum(const D3DXVECTOR3& min, const D3DXVECTOR3& max)
    {
        // The frustum is rebuilt on every call from the current view and projection. The view
        // comes first in the product, following D3DX's row-vector order.
        D3DXMATRIX viewProjection = g_matView * g_matProjection;
        D3DXPLANE planes[kTerrainFrustumPlanes];
        ExtractFrustumPlanes(viewProjection, planes);
        return IsBoxOutsideFrustum(planes, min.x, min.y, min.z, max.x, max.y, max.z);
    }
}

// The two box tests from GeometryTests are handed over unchanged.
constexpr VisibilityCellServices kGameVisibilityCellServices = {
    &GetCellEntity, &SetEntityCell, &IsPointInOrientedBox, &OrientedBoxesIntersect, &IsBoxOutsideViewFrustum,
};
constinit VisibilityCellServices g_VisibilityCellServices = kGameVisibilityCellServices;
