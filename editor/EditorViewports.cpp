/*
 * Draws the world editor's viewports and handles their mouse input. The views are a perspective
 * view plus three orthographic views (Top, Left, Front), each with its own camera and zoom in
 * g_EditorViews. RenderEditorViewports lays out the panel and calls RenderEditorViewport once per
 * view. That call fills g_EditorViewMatrices through ViewMatrices, reads input for interactive
 * views, sets the device viewport and transforms, runs the overlay, terrain, model and sprite
 * passes, and then restores the device. The shared state carries the active view, the ortho pick
 * point and the last cursor between frames. PickUnderEditorCursor and TakeEditorOrthographicPick
 * use that state to replace the cursor pick when the cursor is over an orthographic view.
 */
#include "editor/EditorViewports.h"

#include "editor/EditorDebugOverlay.h"
#include "editor/EditorSprites.h"
#include "editor/EditorToolPreviews.h"
#include "editor/WorldEditor.h"
#include "engine/Console.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/MiniMapTerrain.h"
#include "terrain/Terrain.h"
#include "ui/GUI.h"
#include "ui/ScreenMessages.h"
#include "world/GameplayEventTriggers.h"
#include "world/SavedWorldState.h"
#include "world/WorldPicking.h"
#include "world/WorldTriggers.h"

#include <algorithm>
#include <cstdio>

// All three cameras start at (0, 1000, 0) with zoom 1 and no view is active. lastPanelClick starts
// at -1e9, so the first button click always passes the 250 ms test in ClickEditorPanelButton.
EditorViewState g_EditorViews = {
    { { D3DXVECTOR3(0.0f, 1000.0f, 0.0f), 1.0f }, { D3DXVECTOR3(0.0f, 1000.0f, 0.0f), 1.0f },
      { D3DXVECTOR3(0.0f, 1000.0f, 0.0f), 1.0f } },
    -1, 0, -1.0e9, D3DXVECTOR3(0.0f, 0.0f, 0.0f), { 0, 0 }
};
EditorViewMatrices g_EditorViewMatrices;

namespace
{
    const D3DCOLOR kViewClear = 0xFF323232;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kBlack = 0xFF000000;
    const D3DCOLOR kGrey = 0xFFC8C8C8;
    const float kCustomFov = 1.13446403f;
    // The perspective near and far planes apply only to views with customCamera set; other
    // perspective views reuse g_matProjection.
    const float kPerspectiveNear = 0.1f, kPerspectiveFar = 25000.0f;
    // Orthographic eyes sit kEditorOrthoEyeDistance (25600) out from the scene, so this far plane
    // reaches past the opposite side of the terrain span.
    const float kOrthoNear = 0.1f, kOrthoFar = 53760.0f;
    const float kPanScale = 1.5f;
    // Zoom change per pixel of Ctrl-drag, relative to the current zoom.
    const float kCtrlZoomScale = 2.0f * 0.015f;
    // Zoom change per wheel unit, also relative to the current zoom.
    const float kWheelZoomScale = 0.1f * 0.0035f;
    // Editor models are drawn at these uniform scales: the human scale for entities with the human
    // physics type, the other scale for the rest.
    const float kHumanScale = 0.405f, kOtherScale = 0.225f;
    // The GUI texture slot of each button, in panel order.
    const int kButtonSlots[kEditorPanelButtons] = { 101, 102, 105, 106, 107, 108, 104 };
    const char* const kViewTitles[kEditorOrthoViews] = { "Top", "Left", "Front" };
    const D3DCOLOR kLabelShadow = 0xC8000000;
    const float kTerrainSpan = 51200.0f;
    const int kTopViewTerrainRender = 8;

    // Render target created on demand by EntityPreviewTexture and freed by ReleasePreviewTexture;
    // g_PreviewLoaded mirrors whether it exists.
    IDirect3DTexture9* g_pPreviewTexture = nullptr;
    uint8_t            g_PreviewLoaded = 0;

    float ScreenWidth() { return static_cast<float>(GetCurrentDisplayMode().width); }
    float ScreenHeight() { return static_cast<float>(GetCurrentDisplayMode().height); }

    // Stretches g_pReferenceTexture over a w x h rectangle and tints it with the colour; the
    // frames, title backs and dividers are all drawn this way.
    void FillRect(float x, float y, float w, float h, D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(w, h), position(x, y);
        g_Engine.DrawSprite(&scale, g_pReferenceTexture, nullptr, nullptr, 0.0f, &position, colour);
    }

    // Flips the switch and shows format with %s replaced by ON or OFF; the text is cut to 63
    // characters.
    void ToggleMessage(uint8_t* flag, const char* format)
    {
        *flag = *flag ? 0 : 1;
        char text[64];
        snprintf(text, sizeof(text), format, *flag ? "ON" : "OFF");
        ShowScreenMessage(text, 1000.0);
    }

    // Captures the engine's current view position, angles and view matrix as a path node. The
    // message and cue play only when AddCameraNode accepts the node, so a rejected save gives no
    // feedback.
    void SaveCamera(CameraNodeList* list, const char* message)
    {
        CameraPathNode node;
        node.position = g_Engine.m_vViewPosition;
        node.angles = g_Engine.m_vViewAngles;
        node.view = g_matView;
        if (!AddCameraNode(list, node))
            return;
        ShowScreenMessage(message, 1000.0);
        g_Engine.m_XAudio.PlayCue("Editor_AddCameraNode");
    }

    void RunPanelButton(int index)
    {
        // Buttons 4 and 5 skip the generic click because SaveCamera plays its own cue, and only on
        // success.
        const bool namesItsCue = index == 4 || index == 5;
        if (!namesItsCue)
            g_Engine.m_XAudio.PlayCue("Menu_Button_Click");
        switch (index)
        {
        case 0: g_EditorSwitches.singleView = g_EditorSwitches.singleView ? 0 : 1; break;
        case 1: ToggleMessage(&g_EditorSwitches.wireframe, "Wireframe %s"); break;
        case 2: ToggleMessage(&g_EditorSwitches.gridLines, "Grid Lines %s"); break;
        case 3: ToggleMessage(&g_EditorSwitches.sky, "Sky %s"); break;
        case 4: SaveCamera(&g_CameraPathNodes, "Camera Saved!"); break;
        case 5: SaveCamera(&g_FavoriteCameraNodes, "Camera Favorited!"); break;
        // Button 6, and any index past 5, shows the help message.
        default: ShowScreenMessage("World Editor hotkeys/help here!", 1500.0); break;
        }
    }

    // Fills g_EditorViewMatrices for one view. Perspective views copy the engine's matrices; a
    // custom camera swaps in its own projection with the viewport's aspect ratio. Orthographic
    // views look from eye along direction, and their projection covers width*zoom by height*zoom
    // world units, so zoom is world units per pixel.
    void ViewMatrices(const EditorViewportDesc& d)
    {
        EditorViewMatrices& m = g_EditorViewMatrices;
        const float width = d.right - d.left, height = d.bottom - d.top;
        if (d.viewIndex < 0)
        {
            m.view = g_matView;
            m.projection = g_matProjection;
            if (d.customCamera)
                D3DXMatrixPerspectiveFovLH(&m.projection, kCustomFov, width / height, kPerspectiveNear, kPerspectiveFar);
        }
        else
        {
            const D3DXVECTOR3 at = d.eye + d.direction;
            D3DXMatrixLookAtLH(&m.view, &d.eye, &at, &d.up);
            const float zoom = g_EditorViews.views[d.viewIndex].zoom;
            D3DXMatrixOrthoLH(&m.projection, width * zoom, height * zoom, kOrthoNear, kOrthoFar);
        }
        // The world matrix is identity, so worldViewProjection equals view*projection and
        // worldInverseTranspose is identity. The later passes still read these fields.
        D3DXMatrixIdentity(&m.world);
        D3DXMATRIX worldView;
        D3DXMatrixMultiply(&worldView, &m.world, &m.view);
        D3DXMatrixMultiply(&m.worldViewProjection, &worldView, &m.projection);
        D3DXMATRIX inverse;
        D3DXMatrixInverse(&inverse, nullptr, &m.world);
        D3DXMatrixTranspose(&m.worldInverseTranspose, &inverse);
    }

    bool Inside(const POINT& c, float left, float top, float right, float bottom)
    {
        const float x = static_cast<float>(c.x), y = static_cast<float>(c.y);
        // Half-open test: a cursor on the right or bottom edge belongs to the next view, so two
        // adjacent views never both claim it.
        return x >= left && x < right && y >= top && y < bottom;
    }

    // Runs for interactive views only. It makes the view active when the cursor is inside it. It
    // then acts only while this orthographic view is the active one and the cursor is over no GUI
    // window and no panel button.
    void ViewInput(const EditorViewportDesc& d, const POINT& cursor)
    {
        if (Inside(cursor, d.left, d.top, d.right, d.bottom))
            g_EditorViews.activeView = d.viewIndex;
        if (g_EditorViews.activeView != d.viewIndex || d.viewIndex < 0 || g_Engine.m_GUI.IsCursorOverWindow() ||
            g_EditorViews.cursorOverPanelButton)
            return;
        const float cx = static_cast<float>(cursor.x), cy = static_cast<float>(cursor.y);
        g_EditorViews.orthoPickPoint = ViewportPointToWorld(d.viewIndex, cx, cy, d.left, d.top);
        const CDirectInput& input = g_Engine.m_DirectInput;
        // Holding V snaps the view's camera to the main camera; the engine stores that position
        // negated.
        if (input.m_KeyState[DIK_V] & 0x80)
            g_EditorViews.views[d.viewIndex].camera = -g_Engine.m_vViewPosition;
        // The movement is measured from the cursor stored at the end of the previous
        // RenderEditorViewports frame.
        const float dx = cx - static_cast<float>(g_EditorViews.lastCursor.x);
        const float dy = cy - static_cast<float>(g_EditorViews.lastCursor.y);
        // DirectInput button 1 is the right mouse button.
        if (input.m_MouseState.buttons[1] & 0x80)
            PanEditorView(d.viewIndex, dx, dy);
        // Vertical drag zooms only while Left Ctrl is held; the wheel delta lZ always zooms.
        const float ctrlDy = (input.m_KeyState[DIK_LCONTROL] & 0x80) ? dy : 0.0f;
        ZoomEditorView(d.viewIndex, ctrlDy, static_cast<float>(input.m_MouseState.lZ));
    }

    void DrawFrame(const EditorViewportDesc& d)
    {
        CD3DFont* font = g_Engine.m_GUI.titleFont;
        int tw = 0, th = 0;
        if (font)
            font->GetTextExtent(d.title, &tw, &th);
        // The highlight is a 2-pixel white left edge and a 2-pixel grey top edge, shown only for
        // the active view while no GUI window is under the cursor.
        if (g_EditorViews.activeView == d.viewIndex && !g_Engine.m_GUI.IsCursorOverWindow())
        {
            FillRect(d.left + 1.0f, d.top + 1.0f, 2.0f, d.bottom - d.top - 1.0f, kWhite);
            FillRect(d.left + 1.0f, d.top + 1.0f, d.right - d.left - 1.0f, 2.0f, kGrey);
        }
        // The title's y is clamped to at least 18, so views starting at the screen top still get
        // their title lower down.
        const float top = std::max(d.top, 18.0f);
        FillRect(d.left + 2.0f, top + 2.0f, static_cast<float>(tw + 2), static_cast<float>(th + 2), kBlack);
        if (font)
            font->DrawText(d.left + 3.0f, top + 3.0f, kWhite, d.title);
    }

    // Draws one label at the projection of `at` when it fits inside the view.
    void DrawLabel(const EditorViewportDesc& d, const D3DVIEWPORT9& viewport, const D3DXVECTOR3& at, const char* text)
    {
        CD3DFont* font = g_Engine.m_GUI.titleFont;
        if (font == nullptr || text == nullptr || text[0] == 0)
            return;
        D3DXVECTOR3 screen;
        // Projects with the current view's matrices into a viewport that matches the view's
        // rectangle, so the result is in screen pixels.
        D3DXVec3Project(&screen, &at, &viewport, &g_EditorViewMatrices.projection, &g_EditorViewMatrices.view,
                        &g_EditorViewMatrices.world);
        int tw = 0, th = 0;
        font->GetTextExtent(text, &tw, &th);
        float x = 0.0f, y = 0.0f;
        if (!PlaceEditorLabel(screen.x, screen.y, tw, th, d.left, d.top, d.right, d.bottom, &x, &y))
            return;
        font->DrawText(x + 1.0f, y + 1.0f, kLabelShadow, text);
        font->DrawText(x, y, kWhite, text);
    }

    void DrawTriggerLabels(const EditorViewportDesc& d)
    {
        // Labels show in the gameplay tool, or in any tool when the gameplay-trigger display
        // switch is on.
        if (editorTool != EDITOR_TOOL_GAMEPLAY && !g_EditorSwitches.displayGameplayTriggers)
            return;
        const D3DVIEWPORT9 viewport = { static_cast<DWORD>(d.left), static_cast<DWORD>(d.top),
                                        static_cast<DWORD>(d.right - d.left), static_cast<DWORD>(d.bottom - d.top),
                                        0.0f, 1.0f };
        for (const GameplayEventTrigger& trigger : g_GameplayEventTriggers.m_Triggers)
        {
            // D3DX matrices use row vectors, so row 3 holds the translation, which is the
            // trigger's position.
            const D3DXMATRIX& m = trigger.m_Box.transform;
            DrawLabel(d, viewport, D3DXVECTOR3(m.m[3][0], m.m[3][1], m.m[3][2]), trigger.m_Text);
        }
        for (int i = 0; i < GetWorldTriggerCount(); ++i)
        {
            const WorldTrigger* trigger = GetWorldTrigger(i);
            if (trigger)
            {
                const D3DXMATRIX& m = trigger->m_Transform;
                // Null slots returned by GetWorldTrigger are skipped.
                DrawLabel(d, viewport, D3DXVECTOR3(m.m[3][0], m.m[3][1], m.m[3][2]), trigger->m_Name.c_str());
            }
        }
    }

    // The terrain seen from above, under everything else of the Top view.
    void DrawTopViewTerrain()
    {
        const Terrain& t = g_Terrain;
        // Nothing is drawn on indoor levels, or while the terrain lacks a device, effect or colour
        // height map.
        if (!g_EditorSwitches.displayTerrainInTopViewport || g_SavedWorldState.IsIndoorLevel || t.device == nullptr ||
            t.m_pEffect == nullptr || t.m_pColorHeightMap == nullptr)
            return;
        D3DXMATRIX world;
        // Stretches the unit terrain to kTerrainSpan along X and Z and leaves the height unscaled.
        D3DXMatrixScaling(&world, kTerrainSpan, 1.0f, kTerrainSpan);
        RenderMiniMapTerrain(&g_EditorViewMatrices.view, &g_EditorViewMatrices.projection, kTopViewTerrainRender,
                             &world);
    }

    void DrawEntities(const EditorViewportDesc& d)
    {
        for (CBaseEntity* entity : g_pEntities)
        {
            if (entity == nullptr)
                continue;
            const float s = entity->GetPhysicsType() == kPhysicsHuman ? kHumanScale : kOtherScale;
            // Each model gets a unit vector and a uniform s vector. The customCamera flag is
            // passed on, so previews from a saved camera may render differently.
            RenderEditorEntityModels(entity, d.modelFlags, d.customCamera != 0, false, D3DXVECTOR3(1.0f, 1.0f, 1.0f),
                                     D3DXVECTOR3(s, s, s));
        }
    }

    void ModelPass(IDirect3DDevice9* device, const EditorViewportDesc& d)
    {
        // The vertex declaration is created lazily; if creation fails, the pass is skipped
        // entirely.
        if (g_pEntityVertexDeclaration == nullptr && !CreateEntityVertexDeclaration())
            return;
        IDirect3DVertexDeclaration9* saved = nullptr;
        // D3D9 Get* calls add a reference, which is why the saved declaration is released after it
        // is restored.
        device->GetVertexDeclaration(&saved);
        device->SetVertexDeclaration(g_pEntityVertexDeclaration);
        // Entities are drawn here for orthographic views, in wireframe, and for custom cameras.
        // The plain solid perspective view gets no entity draw from this pass.
        if (d.viewIndex >= 0 || g_EditorSwitches.wireframe || d.customCamera)
            DrawEntities(d);
        // Tool previews are left out of saved-camera views.
        if (!d.customCamera)
            RenderEditorToolPreviews(d.modelFlags);
        device->SetVertexDeclaration(saved);
        if (saved)
            saved->Release();
    }

    void OverlayAndSprites(const EditorViewportDesc& d)
    {
        RenderEditorDebugOverlay(d.viewIndex, 1);
        RenderEditorSprites(d.viewIndex, d.left, d.top, d.right - d.left, d.bottom - d.top);
    }

    // Builds the descriptor for an orthographic view. The eye keeps two of the camera's
    // coordinates and moves out to kEditorOrthoEyeDistance on the third axis. Top looks down -Y
    // with +Z up, Left looks along +X, and Front looks along +Z.
    void DrawOrthoView(int index, float left, float top, float right, float bottom, bool interactive)
    {
        static const D3DXVECTOR3 kDirections[kEditorOrthoViews] = { D3DXVECTOR3(0.0f, -1.0f, 0.0f),
                                                                    D3DXVECTOR3(1.0f, 0.0f, 0.0f),
                                                                    D3DXVECTOR3(0.0f, 0.0f, 1.0f) };
        static const D3DXVECTOR3 kUps[kEditorOrthoViews] = { D3DXVECTOR3(0.0f, 0.0f, 1.0f),
                                                             D3DXVECTOR3(0.0f, 1.0f, 0.0f),
                                                             D3DXVECTOR3(0.0f, 1.0f, 0.0f) };
        const D3DXVECTOR3& c = g_EditorViews.views[index].camera;
        const D3DXVECTOR3 eyes[kEditorOrthoViews] = { D3DXVECTOR3(c.x, kEditorOrthoEyeDistance, c.z),
                                                      D3DXVECTOR3(-kEditorOrthoEyeDistance, c.y, c.z),
                                                      D3DXVECTOR3(c.x, c.y, -kEditorOrthoEyeDistance) };
        // Positional fields: interactive, viewIndex, title, modelFlags 1, clearColour 1,
        // customCamera 0, eye, direction, up, then the rectangle.
        EditorViewportDesc d = { static_cast<uint8_t>(interactive ? 1 : 0), index, kViewTitles[index], 1, 1, 0,
                                 eyes[index], kDirections[index], kUps[index], left, top, right, bottom };
        RenderEditorViewport(d);
    }

    void DrawButtons(bool singleView, const POINT& cursor, double now)
    {
        const int width = static_cast<int>(ScreenWidth());
        // DirectInput button 0 is the left mouse button. A held button reads as pressed every
        // frame, and ClickEditorPanelButton's 250 ms gap turns that into separate clicks.
        const bool pressed = (g_Engine.m_DirectInput.m_MouseState.buttons[0] & 0x80) != 0;
        // The flag is rebuilt each frame from every button's hover, so it is set when any button
        // is under the cursor.
        g_EditorViews.cursorOverPanelButton = 0;
        for (int i = 0; i < kEditorPanelButtons; ++i)
        {
            const POINT at = EditorPanelButtonPosition(i, width, singleView);
            const bool hovered = IsEditorPanelButtonHovered(at, cursor);
            g_EditorViews.cursorOverPanelButton |= hovered ? 1 : 0;
            const D3DXVECTOR2 scale(0.8f, 0.8f), position(static_cast<float>(at.x), static_cast<float>(at.y));
            g_Engine.DrawSprite(&scale, g_Engine.m_GUI.textures[kButtonSlots[i]], nullptr, nullptr, 0.0f, &position,
                                hovered ? kGrey : kWhite);
            if (hovered && pressed)
                ClickEditorPanelButton(i, now);
        }
    }

    // The screen rectangle (left, top, right, bottom) of orthographic view
    // i in the four-view panel: Top at the top right, Left at the bottom
    // left, Front at the bottom right.
    void OrthoViewRect(int i, float w, float h, float rect[4])
    {
        // The perspective view takes the top-left quarter. For example, with w = 1600 and h =
        // 1200, Front is (800, 600, 1600, 1200).
        const float rects[kEditorOrthoViews][4] = { { w / 2.0f, 0.0f, w, h / 2.0f },
                                                    { 0.0f, h / 2.0f, w / 2.0f, h },
                                                    { w / 2.0f, h / 2.0f, w, h } };
        for (int k = 0; k < 4; ++k)
            rect[k] = rects[i][k];
    }

    // Uses the same position and hover tests as DrawButtons, so input can know the hover state
    // before the buttons are drawn.
    bool OverPanelButton(const POINT& cursor, bool singleView)
    {
        for (int i = 0; i < kEditorPanelButtons; ++i)
            if (IsEditorPanelButtonHovered(EditorPanelButtonPosition(i, static_cast<int>(ScreenWidth()), singleView),
                                           cursor))
                return true;
        return false;
    }

    // The orthographic view under the cursor (its rectangle's top-left
    // corner in *left, *top), -1 over the perspective view.
    int OrthoViewAt(const POINT& cursor, float* left, float* top)
    {
        // In single view there are no orthographic views, so the answer is always -1.
        if (g_EditorSwitches.singleView)
            return -1;
        for (int i = 0; i < kEditorOrthoViews; ++i)
        {
            float rect[4];
            OrthoViewRect(i, ScreenWidth(), ScreenHeight(), rect);
            if (Inside(cursor, rect[0], rect[1], rect[2], rect[3]))
            {
                *left = rect[0];
                *top = rect[1];
                return i;
            }
        }
        return -1;
    }

    void CopyOrthoPick(CGameEngine& engine)
    {
        const int hovered = g_orthoHoveredEntity;
        g_CursorPick.m_vPoint = g_EditorViews.orthoPickPoint;
        // The hovered entity is used only if it is in range and its slot is filled; otherwise the
        // pick carries no entity. Units and targets are always cleared.
        g_CursorPick.m_Entity = hovered >= 0 && hovered < kMaxEntities && g_pEntities[hovered] ? hovered : -1;
        g_CursorPick.m_Unit = -1;
        g_CursorPick.m_Target = -1;
        engine.m_GUI.pickPoint = g_CursorPick.m_vPoint;
    }

    void DrawFrameTime()
    {
        char text[64];
        const int fps = g_Engine.m_UpdatesPerSecond;
        // Adding 0.0001 keeps the division finite when fps is 0. At 60 FPS the text reads 16.67ms
        // (60 FPS).
        snprintf(text, sizeof(text), "Perspective\n%0.2fms (%d FPS)", 1000.0 / (fps + 0.0001), fps);
        CD3DFont* font = g_Engine.m_GUI.titleFont;
        int tw = 0, th = 0;
        if (font)
            font->GetTextExtent(text, &tw, &th);
        FillRect(2.0f, 20.0f, static_cast<float>(tw + 2), static_cast<float>(th + 2), kBlack);
        if (font)
            font->DrawText(3.0f, 21.0f, kWhite, text);
    }
}

// Maps a cursor position to world space relative to the view's centre. The view is assumed to be a
// screen quarter, so its centre lies a quarter of the screen width and height from its corner.
// Example: screen 1600x1200, Top at left 800, top 0, cursor (1000, 300), zoom 2 gives u =
// (1000-800-400)*2 = -400 and w = 0, so the point is (camera.x - 400, ground height, camera.z).
D3DXVECTOR3 ViewportPointToWorld(int viewIndex, float x, float y, float left, float top)
{
    if (viewIndex < 0 || viewIndex >= kEditorOrthoViews)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const EditorOrthoView& v = g_EditorViews.views[viewIndex];
    const float u = (x - left - ScreenWidth() / 4.0f) * v.zoom;
    const float w = (y - top - ScreenHeight() / 4.0f) * v.zoom;
    const D3DXVECTOR3 main = -g_Engine.m_vViewPosition;
    switch (viewIndex)
    {
    // Top pins Y to kEditorGroundHeight. Left takes X from the main camera and Front takes Z from
    // it, because those axes are perpendicular to their screens.
    case 0: return D3DXVECTOR3(v.camera.x + u, kEditorGroundHeight, v.camera.z - w);
    case 1: return D3DXVECTOR3(main.x, v.camera.y - w, v.camera.z - u);
    default: return D3DXVECTOR3(v.camera.x + u, v.camera.y - w, main.z);
    }
}

// The main camera position is negated back to world space, and zoom is reset to 1 in all three
// views.
void CenterEditorViews()
{
    const D3DXVECTOR3 main = -g_Engine.m_vViewPosition;
    SetEditorViewCameras(false, main.x, main.y, main.z, 1.0f);
}

void SetEditorViewCameras(bool keepActive, float x, float y, float z, float zoom)
{
    for (int i = 0; i < kEditorOrthoViews; ++i)
    {
        // With keepActive, the view being worked in keeps its own camera and zoom.
        if (keepActive && i == g_EditorViews.activeView)
            continue;
        g_EditorViews.views[i].camera = D3DXVECTOR3(x, y, z);
        g_EditorViews.views[i].zoom = zoom;
    }
}

void PanEditorView(int viewIndex, float dx, float dy)
{
    if (viewIndex < 0 || viewIndex >= kEditorOrthoViews)
        return;
    EditorOrthoView& v = g_EditorViews.views[viewIndex];
    // The pan scale grows with zoom, so a drag moves the view by the same screen distance at any
    // zoom. Example: zoom 2 and a 10-pixel drag in Top gives s = 3, so camera.x decreases by 30.
    const float s = kPanScale * v.zoom;
    switch (viewIndex)
    {
    // The signs differ per axis because each view maps screen X and Y onto different world axes,
    // as the eyes in DrawOrthoView show.
    case 0: v.camera.x -= dx * s; v.camera.z += dy * s; break;
    case 1: v.camera.y += dy * s; v.camera.z += dx * s; break;
    default: v.camera.x -= dx * s; v.camera.y += dy * s; break;
    }
}

void ZoomEditorView(int viewIndex, float ctrlDy, float wheel)
{
    if (viewIndex < 0 || viewIndex >= kEditorOrthoViews)
        return;
    float& zoom = g_EditorViews.views[viewIndex].zoom;
    // Both steps scale by the current zoom, so zooming is geometric. Example: zoom 1 with ctrlDy
    // 10 gives 1.3; a wheel value of 120 then subtracts 1.3*120*0.00035 = 0.0546, giving 1.2454.
    zoom += ctrlDy * kCtrlZoomScale * zoom;
    zoom -= zoom * wheel * kWheelZoomScale;
    // The clamp runs after both steps, keeping zoom within kEditorMinZoom..kEditorMaxZoom.
    zoom = std::min(zoom, kEditorMaxZoom);
    zoom = std::max(zoom, kEditorMinZoom);
}

POINT EditorPanelButtonPosition(int index, int screenWidth, bool singleView)
{
    // The row ends 203 pixels before the right edge of the perspective view. Example: width 1600
    // in four-view gives first = 597, and button 6 sits at x 753, y 22.
    const int first = singleView ? screenWidth - 203 : screenWidth / 2 - 203;
    return POINT{ first + index * kEditorPanelButtonStep, 22 };
}

bool IsEditorPanelButtonHovered(POINT button, POINT cursor)
{
    // The inclusive edges make each square 26 pixels across, which equals the step, so
    // neighbouring buttons never share a pixel.
    return cursor.x >= button.x && cursor.x <= button.x + kEditorPanelButtonSize && cursor.y >= button.y &&
           cursor.y <= button.y + kEditorPanelButtonSize;
}

bool ClickEditorPanelButton(int index, double now)
{
    // A click within 250 ms of the last accepted one is dropped, and out-of-range indices are
    // rejected. Example: a click at 1000 blocks 1016, while 1250 passes because 250 is not below
    // 250.
    if (index < 0 || index >= kEditorPanelButtons || now - g_EditorViews.lastPanelClick < kEditorPanelClickMs)
        return false;
    g_EditorViews.lastPanelClick = now;
    RunPanelButton(index);
    return true;
}

void RenderEditorViewport(EditorViewportDesc d)
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    // Empty or inverted rectangles are ignored, as is a missing device.
    if (device == nullptr || d.right <= d.left || d.bottom <= d.top)
        return;
    // The device's viewport and its view, projection and world transforms are saved here and
    // restored below, so the caller's state survives the nested draw.
    D3DVIEWPORT9 savedViewport;
    D3DXMATRIX savedView, savedProjection, savedWorld;
    device->GetViewport(&savedViewport);
    device->GetTransform(D3DTS_VIEW, &savedView);
    device->GetTransform(D3DTS_PROJECTION, &savedProjection);
    device->GetTransform(D3DTS_WORLD, &savedWorld);
    // The matrices are built before ViewInput runs, so pan and zoom applied this frame show only
    // on the next frame.
    ViewMatrices(d);
    POINT cursor = { 0, 0 };
    g_Engine.GetCursorClientPos(&cursor);
    if (d.interactive)
        ViewInput(d, cursor);
    const D3DVIEWPORT9 viewport = { static_cast<DWORD>(d.left), static_cast<DWORD>(d.top),
                                    static_cast<DWORD>(d.right - d.left), static_cast<DWORD>(d.bottom - d.top),
                                    0.0f, 1.0f };
    device->SetViewport(&viewport);
    device->SetTransform(D3DTS_VIEW, &g_EditorViewMatrices.view);
    device->SetTransform(D3DTS_PROJECTION, &g_EditorViewMatrices.projection);
    device->SetTransform(D3DTS_WORLD, &g_EditorViewMatrices.world);
    // Depth and stencil are always cleared. Colour is cleared only when clearColour is set, which
    // keeps the scene already composed under the panel's perspective view.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL | (d.clearColour ? D3DCLEAR_TARGET : 0), kViewClear,
                  1.0f, 0);
    if (!d.customCamera)
        RenderEditorDebugOverlay(d.viewIndex, 0);
    // Perspective sprites draw before the models, and only in solid mode.
    if (d.viewIndex < 0 && !d.customCamera && !g_EditorSwitches.wireframe)
        OverlayAndSprites(d);
    // Top-view terrain is drawn before the models so that they appear on top of it.
    if (d.viewIndex == 0 && !d.customCamera)
        DrawTopViewTerrain();
    ModelPass(device, d);
    // Orthographic views draw their overlay and sprites after the models, so these cover them.
    if (d.viewIndex >= 0 && !d.customCamera)
        OverlayAndSprites(d);
    if (d.viewIndex < 0 && !d.customCamera)
        RenderEditorEntityBoxes(g_Engine);
    device->SetViewport(&savedViewport);
    device->SetTransform(D3DTS_VIEW, &savedView);
    device->SetTransform(D3DTS_PROJECTION, &savedProjection);
    device->SetTransform(D3DTS_WORLD, &savedWorld);
    // The frame, title and labels go over the scene: drawn before it, the
    // view's clear would wipe them.
    if (d.interactive)
    {
        DrawFrame(d);
        DrawTriggerLabels(d);
    }
}

void RenderEditorViewports(CGameEngine& engine)
{
    IDirect3DDevice9* device = engine.m_D3D.m_pDevice;
    if (!g_WorldEditorActive || device == nullptr)
        return;
    const float w = ScreenWidth(), h = ScreenHeight();
    const bool single = g_EditorSwitches.singleView != 0;
    // D3DRS_COLORWRITEENABLE 7 masks out alpha writes while the panel draws; 15 at the end
    // re-enables all four channels.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    // Positional fields: not interactive, view -1, title, modelFlags 1, no colour clear, no custom
    // camera, then an unused eye, direction and up. The rectangle is the whole screen in single
    // view, otherwise the top-left quarter.
    EditorViewportDesc perspective = { 0, -1, "Perspective", 1, 0, 0, D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                                       D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f),
                                       0.0f, 0.0f, single ? w : w / 2.0f, single ? h : h / 2.0f };
    RenderEditorViewport(perspective);
    // Cleared after the perspective pass so that only an interactive orthographic pass containing
    // the cursor makes a view active. In single view no view is active.
    g_EditorViews.activeView = -1;
    if (!single)
    {
        for (int i = 0; i < kEditorOrthoViews; ++i)
        {
            float rect[4];
            OrthoViewRect(i, w, h, rect);
            // Each orthographic view is rendered twice. Only the second, interactive call reads
            // input and draws the frame and trigger labels.
            DrawOrthoView(i, rect[0], rect[1], rect[2], rect[3], false);
            DrawOrthoView(i, rect[0], rect[1], rect[2], rect[3], true);
        }
        // Two-pixel black dividers along the screen's centre lines.
        FillRect(w / 2.0f - 1.0f, 0.0f, 2.0f, h, kBlack);
        FillRect(0.0f, h / 2.0f - 1.0f, w, 2.0f, kBlack);
    }
    POINT cursor = { 0, 0 };
    engine.GetCursorClientPos(&cursor);
    DrawButtons(single, cursor, engine.GetTimerTime());
    DrawFrameTime();
    // Stored last so that next frame's ViewInput measures drag movement from here.
    g_EditorViews.lastCursor = cursor;
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
}

bool PlaceEditorLabel(float sx, float sy, int tw, int th, float left, float top, float right, float bottom, float* x,
                      float* y)
{
    // Halves use integer division, so a label 41 x 15 gets 20 and 7. The text is centred
    // horizontally only: y is sy itself.
    const float halfW = static_cast<float>(tw / 2), halfH = static_cast<float>(th / 2);
    if (!(left + halfW < sx && sx < right - halfW && top + halfH < sy && sy < bottom - halfH))
        return false;
    *x = sx - halfW;
    *y = sy;
    return true;
}

void TakeEditorOrthographicPick(CGameEngine& engine)
{
    // Requires an active orthographic view and a cursor over no panel button and no GUI window.
    if (!g_WorldEditorActive || g_EditorViews.activeView < 0 || g_EditorViews.cursorOverPanelButton ||
        engine.m_GUI.IsCursorOverWindow())
        return;
    CopyOrthoPick(engine);
}

void PickUnderEditorCursor(CGameEngine& engine, const POINT& cursor)
{
    if (!g_WorldEditorActive)
        return;
    const int previous = g_EditorViews.activeView;
    float viewLeft = 0.0f, viewTop = 0.0f;
    // The hover and active view are recomputed from the current cursor here, rather than taken
    // from the last frame's draw.
    g_EditorViews.cursorOverPanelButton = OverPanelButton(cursor, g_EditorSwitches.singleView != 0) ? 1 : 0;
    g_EditorViews.activeView = OrthoViewAt(cursor, &viewLeft, &viewTop);
    const int view = g_EditorViews.activeView;
    const float x = static_cast<float>(cursor.x), y = static_cast<float>(cursor.y);
    // Over a button or a GUI window, the cursor pick is left as it is.
    if (g_EditorViews.cursorOverPanelButton || !engine.m_GUI.IsPointOutsideWindows(x, y))
        return;
    if (view >= 0)
    {
        g_EditorViews.orthoPickPoint = ViewportPointToWorld(view, x, y, viewLeft, viewTop);
        g_orthoHoveredEntity = FindOrthoHoveredEntity(view);
        CopyOrthoPick(engine);
    }
    else if (previous >= 0)
        PickWorldUnderCursor(cursor.x, cursor.y);   // the perspective pick, not the point of the view just left
}

void ReleasePreviewTexture()
{
    if (g_pPreviewTexture)
    {
        g_pPreviewTexture->Release();
        g_pPreviewTexture = nullptr;
    }
    g_PreviewLoaded = 0;
}

IDirect3DTexture9* EntityPreviewTexture()
{
    static bool s_Reported = false;
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    // Creation is retried on every call while the texture is missing. It lives in D3DPOOL_DEFAULT,
    // which is why a device reset requires releasing it.
    if (g_pPreviewTexture == nullptr && device != nullptr &&
        FAILED(device->CreateTexture(kEntityPreviewSize, kEntityPreviewSize, 1, D3DUSAGE_RENDERTARGET,
                                     D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &g_pPreviewTexture, nullptr)))
    {
        // Reset to null after a failure so the next call tries again. s_Reported limits the log to
        // one message.
        g_pPreviewTexture = nullptr;
        if (!s_Reported)
            g_Console.Printf("Error - CGUI::[Unable to create the entity preview render target]");
        s_Reported = true;
    }
    g_PreviewLoaded = g_pPreviewTexture ? 1 : 0;
    return g_pPreviewTexture;
}

void RenderSavedCameraView(float left, float top, float right, float bottom)
{
    // The count is validated before indexing count - 1, so an empty or out-of-range list draws
    // nothing.
    if (g_CameraPathNodes.count <= 0 || g_CameraPathNodes.count > kMaxCameraPathNodes)
        return;
    const D3DXMATRIX mainView = g_matView;
    // ViewMatrices reads g_matView for perspective views, so the saved node's view is swapped in
    // temporarily and the main view is restored right after the draw.
    g_matView = g_CameraPathNodes.nodes[g_CameraPathNodes.count - 1].view;
    EditorViewportDesc d = {};
    d.interactive = 1;   // for its frame and title
    d.viewIndex = -1;
    d.title = "Saved Camera";
    d.clearColour = 1;
    // With customCamera set, the view gets its own perspective projection and skips the overlay,
    // tool previews, sprites and entity boxes.
    d.customCamera = 1;
    d.left = left;
    d.top = top;
    d.right = right;
    d.bottom = bottom;
    RenderEditorViewport(d);
    g_matView = mainView;
}
