/*
 * Draws the editor's world icons and its flat-shaded entity models through one editor effect. For
 * a view, RenderEditorSprites rebuilds the sprite queue from cameras, lights and spawn points.
 * WriteSprites then turns each queued sprite into two camera-facing triangles, enlarging it and
 * handling a camera click when the cursor is over it in the active view. The effect and vertex
 * declaration are created on first use and kept until ReleaseEditorShading.
 * RenderEditorEntityModels poses and draws one entity's model with the same effect.
 */
#include "editor/EditorSprites.h"

#include "editor/EditorDebugOverlay.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Lights.h"
#include "ui/GUI.h"
#include "world/SavedWorldState.h"
#include "world/WorldPicking.h"

#include <cmath>

// Emptied at the start of every BuildEditorSpriteList, so it only ever holds one view's sprites.
EditorSpriteQueue g_EditorSprites = {};

namespace
{
    const char  kEffectPath[] = "data\\shaders\\editor.shader";
    const int   kIconAtlasSlot = 103;   // the GUI's "EditorWorldIcons.tga"
    // Beyond this distance from the main camera, a perspective sprite's size grows in proportion
    // to its distance.
    const float kPerspectiveSizeDistance = 350.0f;
    const float kHoverGrowth = 1.25f;
    const double kSpriteClickMs = 250.0;

    ID3DXEffect*                 g_pEditorEffect = nullptr;
    IDirect3DVertexDeclaration9* g_pSpriteDeclaration = nullptr;
    // One flag per model type, so a missing model is reported to the console once rather than
    // every frame.
    bool                         g_MissingModelReported[kMaxEntityModels] = {};
    // Starts far in the past so the first click is never held back by the 250 ms gap.
    double                       g_LastSpriteClick = -1.0e9;

    // The 56-byte sprite vertex: position, normal, colour, atlas uv, and two
    // spare coordinates.
    struct SpriteVertex
    {
        D3DXVECTOR3 position;
        D3DXVECTOR3 normal;
        D3DCOLOR    colour;
        float       u, v;
        float       spare[5];
    };
    // The declaration reads only the first 36 bytes, but DrawPrimitiveUP steps by this full size.
    static_assert(sizeof(SpriteVertex) == 56, "the sprite vertex's stride");

    SpriteVertex g_SpriteVertices[kMaxEditorSpriteVertices];

    // Negates the engine's view position to get the point the camera icon sits at; QueueCameraList
    // negates node positions the same way.
    D3DXVECTOR3 MainCamera() { return -g_Engine.m_vViewPosition; }

    // Created once and then reused. It returns false when creation fails, and RenderEditorSprites
    // then skips that frame and tries again on the next one.
    bool EnsureSpriteDeclaration(IDirect3DDevice9* device)
    {
        if (g_pSpriteDeclaration)
            return true;
        const D3DVERTEXELEMENT9 elements[] = {
            { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
            { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
            { 0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
            { 0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
            D3DDECL_END(),
        };
        return SUCCEEDED(device->CreateVertexDeclaration(elements, &g_pSpriteDeclaration));
    }

    void QueueCameraList(int view, const CameraNodeList& list, int kind, float size)
    {
        for (int i = 0; i < list.count; ++i)
        {
            const D3DXVECTOR3 p = -list.nodes[i].position;
            QueueEditorSprite(view, p.x, p.y, p.z, size, kind, 1.0f, i);
        }
    }

    // The camera's right and up axes for a sprite facing it.
    void SpriteAxes(int view, D3DXVECTOR3* right, D3DXVECTOR3* up)
    {
        // The view matrix's first two columns hold the camera's right and up axes in world space,
        // so quads built on them face the camera.
        const D3DXMATRIX& v = g_EditorViewMatrices.view;
        *right = D3DXVECTOR3(v.m[0][0], v.m[1][0], v.m[2][0]);
        *up = D3DXVECTOR3(v.m[0][1], v.m[1][1], v.m[2][1]);
        (void)view;
    }

    // Projects the sprite's centre into the viewport and tests a square around it whose half-width
    // is the size over the active view's zoom, halved. For example, size 20 at zoom 2 accepts the
    // cursor within 5 px of the centre.
    bool CursorOnSprite(const EditorSprite& s, float left, float top, float width, float height, const POINT& c)
    {
        const D3DVIEWPORT9 viewport = { static_cast<DWORD>(left), static_cast<DWORD>(top), static_cast<DWORD>(width),
                                        static_cast<DWORD>(height), 0.0f, 1.0f };
        D3DXVECTOR3 screen;
        D3DXVec3Project(&screen, &s.position, &viewport, &g_EditorViewMatrices.projection, &g_EditorViewMatrices.view,
                        &g_EditorViewMatrices.world);
        const float zoom = g_EditorViews.activeView >= 0 ? g_EditorViews.views[g_EditorViews.activeView].zoom : 1.0f;
        const float half = s.size / zoom / 2.0f;
        return std::fabs(static_cast<float>(c.x) - screen.x) <= half && std::fabs(static_cast<float>(c.y) - screen.y) <= half;
    }

    // Only saved-path and favourite camera icons act; a valid node moves the view to that node's
    // stored position and angles. The time is recorded only for an accepted click, so a held
    // button jumps at most once per 250 ms.
    void ClickCameraSprite(const EditorSprite& s)
    {
        const double now = g_Engine.GetTimerTime();
        if (now - g_LastSpriteClick < kSpriteClickMs)
            return;
        const CameraNodeList* list = s.kind == EDITOR_SPRITE_SAVED_CAMERA      ? &g_CameraPathNodes
                                     : s.kind == EDITOR_SPRITE_FAVORITE_CAMERA ? &g_FavoriteCameraNodes
                                                                               : nullptr;
        if (list == nullptr || s.index < 0 || s.index >= list->count)
            return;
        g_LastSpriteClick = now;
        g_Engine.m_vViewPosition = list->nodes[s.index].position;
        g_Engine.m_vViewAngles = list->nodes[s.index].angles;
        g_Engine.m_XAudio.PlayCue("Menu_Button_Click");
    }

    // Returns the number of vertices written, six per sprite, stopping when the buffer lacks room
    // for six more. Hover growth and clicks apply only in the active view.
    int WriteSprites(int view, float left, float top, float width, float height)
    {
        D3DXVECTOR3 right, up;
        SpriteAxes(view, &right, &up);
        POINT cursor = { 0, 0 };
        g_Engine.GetCursorClientPos(&cursor);
        const bool active = view >= 0 && view == g_EditorViews.activeView;
        const bool pressed = (g_Engine.m_DirectInput.m_MouseState.buttons[0] & 0x80) != 0;
        int written = 0;
        for (int i = 0; i < g_EditorSprites.count && written + 6 <= kMaxEditorSpriteVertices; ++i)
        {
            const EditorSprite& s = g_EditorSprites.sprites[i];
            float half = s.size / 2.0f;
            if (active && CursorOnSprite(s, left, top, width, height, cursor))
            {
                half *= kHoverGrowth;
                if (pressed)
                    ClickCameraSprite(s);
            }
            // Each kind selects one atlas cell along u, spanning k / kEditorIconCells to (k + 1) /
            // kEditorIconCells for kind k, and the cell uses the atlas's full height.
            const float u0 = static_cast<float>(s.kind) / kEditorIconCells, u1 = u0 + 1.0f / kEditorIconCells;
            // The corners run top-left, top-right, bottom-right, bottom-left, and the order table
            // splits them into the triangles 0-1-2 and 0-2-3.
            const D3DXVECTOR3 corners[4] = { s.position - right * half + up * half, s.position + right * half + up * half,
                                             s.position + right * half - up * half, s.position - right * half - up * half };
            const float us[4] = { u0, u1, u1, u0 }, vs[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
            const int order[6] = { 0, 1, 2, 0, 2, 3 };
            for (int k : order)
                g_SpriteVertices[written++] = { corners[k], D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0xFFFFFFFF, us[k], vs[k], {} };
        }
        return written;
    }
}

// Loaded on the first call made while a device exists; before that it returns null.
ID3DXEffect* GetEditorEffect()
{
    if (g_pEditorEffect == nullptr && g_Engine.m_D3D.m_pDevice != nullptr)
        g_Engine.m_Package.LoadEffect(kEffectPath, &g_pEditorEffect);
    return g_pEditorEffect;
}

// Nulls both pointers after releasing them, so the next use creates them again.
void ReleaseEditorShading()
{
    if (g_pEditorEffect)
        g_pEditorEffect->Release();
    g_pEditorEffect = nullptr;
    if (g_pSpriteDeclaration)
        g_pSpriteDeclaration->Release();
    g_pSpriteDeclaration = nullptr;
}

// Sprites are dropped without notice once the queue is full. In the perspective view (negative
// index) the size scales by distance / 350 but never shrinks, so it doubles at 700 units and is
// unchanged at 200.
void QueueEditorSprite(int viewIndex, float x, float y, float z, float size, int kind, float one, int index)
{
    if (g_EditorSprites.count >= kMaxEditorSprites)
        return;
    if (viewIndex < 0)
    {
        const D3DXVECTOR3 d = D3DXVECTOR3(x, y, z) - MainCamera();
        size *= std::fmax(1.0f, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / kPerspectiveSizeDistance);
    }
    g_EditorSprites.sprites[g_EditorSprites.count++] = { static_cast<uint8_t>(kind), D3DXVECTOR3(x, y, z), size, one,
                                                         index };
}

// Ortho views show every icon kind whatever the display switches say, scaled by the view's zoom,
// and only they show the main camera. The perspective view uses a base of 0.5 and shows only the
// kinds its switches enable.
void BuildEditorSpriteList(int viewIndex)
{
    g_EditorSprites.count = 0;
    const bool ortho = viewIndex >= 0;
    const float h = ortho ? g_EditorViews.views[viewIndex].zoom : 0.5f;
    if (ortho)
    {
        const D3DXVECTOR3 c = MainCamera();
        QueueEditorSprite(viewIndex, c.x, c.y, c.z, 25.0f * h, EDITOR_SPRITE_MAIN_CAMERA, 1.0f, 0);
    }
    if (ortho || g_EditorSwitches.displaySavedWorldCameras)
        QueueCameraList(viewIndex, g_CameraPathNodes, EDITOR_SPRITE_SAVED_CAMERA, 20.0f * h);
    if (ortho || g_EditorSwitches.displayLightingDebugLines)
        for (int i = 0; i < kMaxLights; ++i)
            if (g_LightRecords[i].active)
                QueueEditorSprite(viewIndex, g_LightRecords[i].position.x, g_LightRecords[i].position.y,
                                  g_LightRecords[i].position.z, 20.0f * h, EDITOR_SPRITE_LIGHT, 1.0f, i);
    if (ortho || g_EditorSwitches.displayRespawnZones)
    {
        // The red spawn is queued as the second respawn icon with index 1, and the blue spawn as
        // the first with index 0.
        const D3DXVECTOR3& second = g_SavedWorldState.RedTeamSpawn;
        const D3DXVECTOR3& first = g_SavedWorldState.BlueTeamSpawn;
        QueueEditorSprite(viewIndex, second.x, second.y, second.z, 30.0f * h, EDITOR_SPRITE_SECOND_RESPAWN, 1.0f, 1);
        QueueEditorSprite(viewIndex, first.x, first.y, first.z, 30.0f * h, EDITOR_SPRITE_FIRST_RESPAWN, 1.0f, 0);
    }
    if (ortho || g_EditorSwitches.displaySavedWorldCameras)
        QueueCameraList(viewIndex, g_FavoriteCameraNodes, EDITOR_SPRITE_FAVORITE_CAMERA, 25.0f * h);
}

void RenderEditorSprites(int viewIndex, float left, float top, float width, float height)
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    ID3DXEffect* effect = GetEditorEffect();
    if (device == nullptr || effect == nullptr || !EnsureSpriteDeclaration(device))
        return;
    BuildEditorSpriteList(viewIndex);
    const int vertices = WriteSprites(viewIndex, left, top, width, height);
    if (vertices == 0)
        return;
    // Saves the caller's vertex declaration and restores it afterwards; GetVertexDeclaration adds
    // a reference, which the Release below drops.
    IDirect3DVertexDeclaration9* saved = nullptr;
    device->GetVertexDeclaration(&saved);
    device->SetVertexDeclaration(g_pSpriteDeclaration);
    effect->SetMatrix("worldViewProjectionMatrix", &g_EditorViewMatrices.worldViewProjection);
    effect->SetTexture("colorMapTexture", g_Engine.m_GUI.textures[kIconAtlasSlot]);
    effect->SetTechnique(viewIndex < 0 ? "EditorSpritesPerspective" : "EditorSprites");
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p)
    {
        effect->BeginPass(p);
        // With six vertices per sprite, vertices / 3 gives two triangles per sprite, drawn from
        // the client-memory array.
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(vertices / 3), g_SpriteVertices,
                                sizeof(SpriteVertex));
        effect->EndPass();
    }
    effect->End();
    device->SetVertexDeclaration(saved);
    if (saved)
        saved->Release();
}

// The scene variant takes precedence over the shaded one, so a human with both flags set gets
// RenderEditorSceneHuman.
const char* EditorModelTechnique(bool human, bool sceneVariant, bool shadedVariant)
{
    if (human)
        return sceneVariant ? "RenderEditorSceneHuman" : shadedVariant ? "RenderEditorShadedHuman" : "RenderEditorHuman";
    return sceneVariant ? "RenderEditorScene" : shadedVariant ? "RenderEditorShaded" : "RenderEditor";
}

namespace
{
    // Entities of these types take the caller's colour instead of the hover or default tint.
    bool IsMarkerType(int type)
    {
        return type == 108 || type == 109 || type == 110 || type == 122 || type == 123;
    }

    // True when the entity sits in the cursor pick's slot, or, while an ortho view is active, in
    // the slot hovered there. Out-of-range slots never match.
    bool IsHovered(const CBaseEntity* entity)
    {
        const auto hovered = [entity](int slot) {
            return slot >= 0 && slot < kMaxEntities && g_pEntities[slot] == entity;
        };
        return hovered(g_CursorPick.m_Entity) || (g_EditorViews.activeView >= 0 && hovered(g_orthoHoveredEntity));
    }

    // Takes the type's first model; out-of-range types fail without a message.
    bool ModelFor(int type, CD3DSkinnedMesh** model)
    {
        *model = type >= 0 && type < kMaxEntityModels ? pEntityModels[type][0] : nullptr;
        if (*model)
            return true;
        if (type >= 0 && type < kMaxEntityModels && !g_MissingModelReported[type])
        {
            g_MissingModelReported[type] = true;
            g_Console.Printf("Error! (pEntityModels[%d][%d]) == NULL", type, 0);
        }
        return false;
    }

    void SetVector3(ID3DXEffect* effect, const char* name, const D3DXVECTOR3& v)
    {
        const D3DXVECTOR4 value(v.x, v.y, v.z, 1.0f);
        effect->SetVector(name, &value);
    }
}

// Draws nothing for a null entity or when the model, the device or the effect is missing.
void RenderEditorEntityModels(CBaseEntity* entity, int modelFlags, bool sceneVariant, bool shadedVariant,
                              D3DXVECTOR3 colour, D3DXVECTOR3 scale)
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    CD3DSkinnedMesh* model = nullptr;
    if (entity == nullptr || !ModelFor(entity->m_Type, &model))
        return;
    ID3DXEffect* effect = GetEditorEffect();
    if (device == nullptr || effect == nullptr)
        return;
    const bool hovered = IsHovered(entity);
    const bool human = entity->GetPhysicsType() == kPhysicsHuman;
    SetVector3(effect, "gGPUCharacterTranslation", entity->m_vPosition);
    SetVector3(effect, "gGPUCharacterScale", scale);
    SetVector3(effect, "gLightDir", D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    effect->SetMatrix("worldViewProjectionMatrix", &g_EditorViewMatrices.worldViewProjection);
    effect->SetMatrix("viewMatrix", &g_EditorViewMatrices.view);
    // Poses the joints with the entity's orientation; the skinning matrices copied below come from
    // this call.
    model->AnimateJoints(0.0f, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1, entity->m_matOrientation);
    D3DXMATRIX joints[CD3DSkinnedMesh::kMaxShaderJoints];
    // Clamped to the size of the shader's array, so any further joints are not uploaded.
    const size_t jointCount = model->m_Joints.size() < CD3DSkinnedMesh::kMaxShaderJoints
                                  ? model->m_Joints.size() : CD3DSkinnedMesh::kMaxShaderJoints;
    for (size_t j = 0; j < jointCount; ++j)
        joints[j] = model->m_Joints[j].m_Skinning;
    effect->SetMatrixArray("worldAnimationMatrices", joints, static_cast<uint32_t>(jointCount));
    // Other entities get a green tint when hovered and grey otherwise.
    const D3DXVECTOR3 lighting = IsMarkerType(entity->m_Type) ? colour
                                 : hovered ? D3DXVECTOR3(0.0f, 0.125f, 0.0f) : D3DXVECTOR3(0.125f, 0.125f, 0.125f);
    SetVector3(effect, "editorLightingColor", lighting);
    effect->SetTechnique(EditorModelTechnique(human, sceneVariant, shadedVariant));
    // Draws wireframe unless the entity is hovered or a scene or shaded variant is requested.
    const bool solid = hovered || sceneVariant || shadedVariant;
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p)
    {
        effect->BeginPass(p);
        device->SetRenderState(D3DRS_FILLMODE, solid ? D3DFILL_SOLID : D3DFILL_WIREFRAME);
        // Depth testing is set by the low byte of modelFlags.
        device->SetRenderState(D3DRS_ZENABLE, (modelFlags & 0xFF) ? 1 : 0);
        // Every subset, without the game's materials: the editor colours it.
        for (int32_t subset = 0; subset < model->GetNumSubsets(); ++subset)
            model->DrawMeshBasic(subset);
        effect->EndPass();
    }
    effect->End();
    // Depth testing and solid fill are switched back on whatever the passes set.
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}
