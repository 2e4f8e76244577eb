// render/ImposterSystem.h
//
// Far and slow-changing entities are drawn as imposters: each of the 1024
// entity slots owns one 64 x 64 cell of the imposter atlas (CRenderTexture),
// into which the entity is rendered now and then, and a camera-facing quad
// textured with that cell stands in for the entity once the entity is past
// the distance its own model is drawn to. CImposterSystem keeps the
// 1024 records, decides every frame which cells need a fresh picture (by
// distance, type, visibility and how far the eye has moved around the
// entity), renders those pictures, and fills one vertex buffer with the quads
// of all visible imposters, which the world sprite pass draws in one call.
//
// The engine object holds one system as a member. AllocImposters runs when
// the game is entered and after every device reset (it marks every record for
// a new picture), Reset clears the slots, Release frees records and buffer.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "render/RenderTexture.h"

#include <cstdint>

const int kImposterColumns = 32;
const int kImposterRows = 32;
const int kImposterCount = kImposterColumns * kImposterRows;   // one per entity slot
const int kImposterQuadVertices = 6;                           // two triangles

// The vertex of the imposter buffer (position, normal, diffuse, one texture
// coordinate pair; 36 bytes). The normal field carries the imposter's world
// centre; the position is the corner offset of the quad.
struct ImposterVertex
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    D3DCOLOR    diffuse;
    float       u, v;
};

struct ImposterRecord
{
    ImposterVertex templateQuad[kImposterQuadVertices];   // the quad as first built
    ImposterVertex quad[kImposterQuadVertices];           // the quad as drawn
    float          screenRect[4];                         // left, top, right, bottom of the last update
    D3DXVECTOR3    centre;                                // at the last picture
    D3DXVECTOR3    direction;                             // centre to eye at the last picture, unit
    float          cellU, cellV;                          // (column / 32, row / 32)
    uint8_t        needsRefresh;
    float          unused0;                               // 0
    float          unused1;                               // the largest float
    float          lastPictureMs;
    uint8_t        inUse;
    uint8_t        hasPicture;
    int32_t        stagger;                               // modulo 50, added to the refresh interval
    uint8_t        onScreen;
    float          unused2;                               // 0
};

// Per-slot entry that Reset clears; no other operation uses it.
struct ImposterSlot
{
    uint8_t    flag;
    float      values[6];
    D3DXMATRIX matrix;
};

class CImposterSystem
{
public:
    void            AllocImposters();
    bool            InitVertexBuffer();
    void            Reset();
    ImposterRecord* GetImposter(int index);   // an index out of range gives the first record
    void            Release();

    int32_t                 m_iUnused0 = 0;
    int32_t                 m_iColumns = 0;
    int32_t                 m_iRows = 0;
    int32_t                 m_iRecordCount = 0;
    int32_t                 m_iUnused1 = 0;
    int32_t                 m_iActiveCount = 0;         // every update sets the record count
    int32_t                 m_iUnused2[2] = {};
    int32_t                 m_iPrimitiveCount = 0;      // of the last vertex fill
    ImposterRecord*         m_pRecords = nullptr;       // kImposterCount records in one allocation
    ImposterSlot            m_Slots[kImposterCount] = {};
    IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
};

// The imposter system and its render texture, members of the engine object
// (program/Globals.cpp).
extern CImposterSystem g_ImposterSystem;
extern CRenderTexture  g_ImposterRenderTexture[1];

// What the imposter rules read of the entity in one slot.
struct ImposterEntity
{
    D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float       size = 0.0f;                // the entity's size value
    float       cameraDistance = 0.0f;      // of its root
    int32_t     type = 0;
    int32_t     physicsType = 0;            // 0 building, 2 soldier
    int32_t     cell = -1;                  // its visibility cell, -1 none
    bool        rootInView = false;         // the root was drawn this frame
    bool        pastModelReach = false;     // the root is past the distance its model is drawn to
    bool        refreshEveryFrame = false;  // a picture every frame
    bool        controlled = false;         // the player's own unit
    bool        hasSecondModel = false;     // the type has a far model
};

// The program's answers (program/GameHooksImposters.cpp); tests assign
// their own and put kGameImposterServices back.
struct ImposterServices
{
    // False for an empty slot.
    bool (*m_pfnGetImposterEntity)(int32_t slot, ImposterEntity* entity);
    // Draws the slot's model with the device's view and projection into the
    // current target and viewport, lifted to `translation`.
    void (*m_pfnRenderImposterPicture)(int32_t slot, int32_t variant, const D3DXVECTOR3& translation);
    bool (*m_pfnIsMainMenuScene)();   // a menu screen or the main-menu city shows
};

extern ImposterServices       g_ImposterServices;
extern const ImposterServices kGameImposterServices;

// The milliseconds between two pictures of the entity; cellVisible is false
// when the entity's visibility cell is culled.
float ImposterRefreshInterval(const ImposterEntity& entity, bool cellVisible);
// 0 draws the entity's near model into its cell, 1 its far one.
int   ImposterModelVariant(const ImposterEntity& entity);

// The frame's step, from the world pass: decides which records need a
// picture, renders them into the atlas and fills the vertex buffer with the
// quads of every visible imposter. `index` selects the thousand slots.
void UpdateImposters(CImposterSystem* system, int index);
// Renders the due pictures into the atlas cells and places every quad.
void GenerateEntityImposters(int index, CImposterSystem* system, const D3DXVECTOR3& eye, CRenderTexture* texture);
// One draw of every imposter quad of the last update (the world sprite pass
// sets the effect).
void DrawImposters(CImposterSystem* system);
