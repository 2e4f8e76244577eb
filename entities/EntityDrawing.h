// entities/EntityDrawing.h
//
// The entity drawing passes. Two routines walk the entity table once per
// call and draw the entity models on the GPU: RenderAllGPUHumans draws the
// skinned humans (physics type 2) with their held weapon, using the entity
// effect; RenderAllGPUEntities draws everything else, using the robot
// effect. The HDR frame calls both, with the flags of each pass that needs
// entities: the near shadow map, the early depth pass, the world pass, the
// interior-light pass, the water reflection and the environment cube map;
// the GPU particles also call RenderAllGPUEntities for their height texture.
// All flags clear and no interior light (-1) is the main pass.
//
// Each routine first reads the frame's state (camera, sun, shadow maps, the
// flags of where the eye is) into one EntityPassScene through the drawing
// services, so the decisions below read one record and tests can give it.
// Which entity a pass draws is one ordered decision (ShouldDrawEntity,
// ShouldDrawHuman); the mesh's level of detail and the technique are chosen
// by functions of their own, so that the rules can be read and tested apart
// from the effect calls.
//
// The engine's RenderEntityToTexture draws one entity model into a texture
// (imposters, item views, projected textures) from one RenderToTextureRecord;
// every failure on the way puts back the render target, depth surface and
// viewport it found and draws nothing.
//
// Threads: main thread, inside the frame's render.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

#include <cstdint>

class CBaseEntity;

void RenderAllGPUHumans(bool shadow, bool earlyDepth, bool reflection, int32_t interiorLight,
                        bool interiorPass, bool cubeMap);
void RenderAllGPUEntities(bool shadow, bool earlyDepth, bool reflection, int32_t interiorLight,
                          bool interiorPass, bool cubeMap, bool heightTexture);

// What CGameEngine::RenderEntityToTexture draws, and where.
struct RenderToTextureRecord
{
    IDirect3DTexture9* m_pTarget;           // null: the current render target
    int32_t            m_ModelType;
    int32_t            m_Lod;
    D3DXVECTOR3        m_vTranslation;
    D3DXVECTOR3        m_vLightDirection;
    RECT               m_Viewport;
    bool               m_bMirror;
    int32_t            m_EntitySlot;        // -1 none
    int32_t            m_ShadowSource;      // -1 none
    bool               m_bDetailed;
};

// The flags of one call, as the frame passes them.
struct EntityPassFlags
{
    bool    shadow = false;
    bool    earlyDepth = false;
    bool    reflection = false;
    int32_t interiorLight = -1;    // the interior light whose shadow map is drawn, -1 none
    bool    interiorPass = false;
    bool    cubeMap = false;
    bool    heightTexture = false;

    bool IsMain() const
    {
        return !shadow && !earlyDepth && !reflection && interiorLight < 0 && !interiorPass && !cubeMap &&
               !heightTexture;
    }
};

// The frame's state as the passes read it.
struct EntityPassScene
{
    D3DXVECTOR3  cameraPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMATRIX   view;                       // identity when constructed
    D3DXMATRIX   projection;
    D3DXMATRIX   sunShadowViewProjection;    // the near shadow map's matrix
    bool         underWater = false;
    float        shadowDrawDistance = 300.0f;
    float        fogCutoff = 30000.0f;
    float        snowBlend = 0.0f;
    D3DXCOLOR    ambient = D3DXCOLOR(0.3f, 0.3f, 0.3f, 1.0f);
    D3DXVECTOR3  sunDirection = D3DXVECTOR3(0.0f, -1.0f, 0.0f);   // towards the ground
    D3DXVECTOR4  specularColour = D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
    float        hourOfDay = 12.0f;
    float        daylight = 1.0f;            // 0 at night to 1 at noon
    float        waterDepthScale = 0.15f;
    double       timeMs = 0.0;               // the engine clock; stands still while paused
    bool         paused = false;
    bool         indoorLevel = false;
    bool         interiorModeFirst = false;  // the menu's first interior-mode flag
    bool         interiorModeSecond = false; // the war-room display: only the table (type 16) is drawn
    bool         terrainSelfShadow = false;  // the terrain's self-shadow map is being drawn
    bool         firstPersonCamera = false;
    bool         cinematicCamera = false;
    bool         aiming = false;
    bool         scope = false;              // the player looks through a scope
    CBaseEntity* controlled = nullptr;
    IDirect3DTexture9*     defaultTexture = nullptr;
    IDirect3DTexture9*     terrainShadow = nullptr;
    IDirect3DTexture9*     nearShadow = nullptr;
    IDirect3DTexture9*     detail = nullptr;
    IDirect3DTexture9*     dataMap = nullptr;
    IDirect3DTexture9*     caustics = nullptr;     // this frame's caustics texture
    IDirect3DTexture9*     microDetail = nullptr;
    IDirect3DCubeTexture9* cubeMap = nullptr;
    IDirect3DCubeTexture9* sphereCubeMap = nullptr; // the reflection test sphere's own
    IDirect3DTexture9*     fogOfWar = nullptr;      // the projected-lighting texture (the fog of war in red)

    EntityPassScene();
};

// What the passes read of the frame, filled by the program
// (kGameEntityDrawingServices, program/GameHooksDrawing.cpp); a test assigns
// a table of its own and puts kGameEntityDrawingServices back when it ends.
struct EntityDrawingServices
{
    void (*m_pfnReadScene)(EntityPassScene* scene);
};

extern EntityDrawingServices       g_EntityDrawingServices;
extern const EntityDrawingServices kGameEntityDrawingServices;

// Named entity types the passes single out, beside those of the entity
// table (the bank, the second building, the gas station, the cash pickup)
// and of the shared update (the bunker interior).
enum EntityDrawingType : int32_t
{
    ENTITY_TYPE_WRECKED_HUMAN     = 68,    // a wrecked body with a ragdoll
    ENTITY_TYPE_INTERIOR_BUILDING = 138,   // lit inside like the bank and the gang headquarters
    ENTITY_TYPE_GANG_HQ           = 199,
    ENTITY_TYPE_REFLECTION_TEST   = 264,   // the reflection test sphere
    ENTITY_WEAPON_ALT_GLOW        = 92,    // the weapon model that glows in its other mode
};

// The ordered decision of RenderAllGPUEntities: whether the pass draws the
// entity (the interior light of a light's shadow map is pass.interiorLight,
// an index into the light table).
bool ShouldDrawEntity(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene);
// Model type and level of detail the entity pass draws the entity with.
int32_t ChooseEntityModel(CBaseEntity* e);
int32_t ChooseEntityLod(CBaseEntity* e, int32_t model, const EntityPassFlags& pass, const EntityPassScene& scene);
// Whether interior lighting holds for the whole call.
bool EntityPassInteriorLighting(const EntityPassFlags& pass, const EntityPassScene& scene);
// The technique of the entity pass for the entity.
const char* ChooseEntityTechnique(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene);

// The human pass: whether the human is drawn at all (body or weapon), and
// whether its body is (the first-person view hides the player's own body).
bool ShouldDrawHuman(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene);
bool HumanBodyShown(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene);
int32_t ChooseHumanModel(CBaseEntity* e);
int32_t ChooseHumanLod(CBaseEntity* e, int32_t model, const EntityPassFlags& pass, const EntityPassScene& scene);
const char* ChooseHumanTechnique(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene,
                                 bool selfShadow);
