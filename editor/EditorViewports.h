// editor/EditorViewports.h
//
// The editor's viewports: a perspective view and three orthographic views
// ("Top", "Left", "Front"), each orthographic one with its own camera and
// zoom (world units per pixel, kept within 0.005..125). The four-view panel
// (RenderEditorViewports) lays them out in the screen's quarters, the
// perspective view in the top-left one where the HDR frame has already
// composed the scene, or alone over the whole screen with the single-view
// switch; a row of seven image buttons toggles the panel's switches and saves
// cameras. The view under the cursor is the active view: its cursor point is
// the world point the cursor pick uses, the right button pans it, Left Ctrl
// and the wheel zoom it, V puts its camera at the main camera.
//
// A GUI window shows a preview picture of a saved camera through them; that
// preview texture is released when a GUI window closes and on every device
// reset.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CGameEngine;

const int   kEditorOrthoViews = 3;        // 0 "Top", 1 "Left", 2 "Front"
const float kEditorMinZoom = 0.005f;
const float kEditorMaxZoom = 125.0f;
const float kEditorOrthoEyeDistance = 25600.0f;
const float kEditorGroundHeight = 1523.5f;
const int   kEditorPanelButtons = 7;
const int   kEditorPanelButtonStep = 26;
const int   kEditorPanelButtonSize = 25;
const double kEditorPanelClickMs = 250.0;

struct EditorOrthoView
{
    D3DXVECTOR3 camera;
    float       zoom;
};

struct EditorViewState
{
    EditorOrthoView views[kEditorOrthoViews];
    int32_t         activeView;              // -1: none
    uint8_t         cursorOverPanelButton;   // suspends the tool dispatch
    double          lastPanelClick;
    D3DXVECTOR3     orthoPickPoint;          // the active view's world point under the cursor
    POINT           lastCursor;
};
extern EditorViewState g_EditorViews;

struct EditorViewportDesc
{
    uint8_t     interactive;
    int32_t     viewIndex;    // -1 perspective, 0..2 orthographic
    const char* title;
    int32_t     modelFlags;
    uint8_t     clearColour;
    uint8_t     customCamera;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 direction;
    D3DXVECTOR3 up;
    float       left, top, right, bottom;
};

// The world point under a screen point of an orthographic view (the screen
// size is the current display mode's); (0, 0, 0) for any other index.
D3DXVECTOR3 ViewportPointToWorld(int viewIndex, float x, float y, float left, float top);

// The three cameras at the main camera's position (the engine keeps it
// negated) with zoom 1.
void CenterEditorViews();
// Sets the camera and zoom of all three views or, with keepActive, of all
// but the active one.
void SetEditorViewCameras(bool keepActive, float x, float y, float z, float zoom);

// The active view's mouse: pan by the cursor's movement (dx, dy) with the
// right button, zoom by the vertical movement with Left Ctrl and by the
// wheel (120 a notch); the zoom is clamped afterwards.
void PanEditorView(int viewIndex, float dx, float dy);
void ZoomEditorView(int viewIndex, float ctrlDy, float wheel);

// Renders one viewport, and the four-view panel with its buttons.
void RenderEditorViewport(EditorViewportDesc desc);
void RenderEditorViewports(CGameEngine& engine);

// A trigger's label of measured size tw x th whose point projects to
// (sx, sy): false when it would not lie strictly inside the view's
// rectangle (halves by integer division); otherwise the text's top-left.
bool PlaceEditorLabel(float sx, float sy, int tw, int th, float left, float top, float right, float bottom, float* x,
                      float* y);

// While an orthographic view is active (and the cursor is over no window
// and no panel button), its world point under the cursor and the entity
// whose box is under it become the cursor pick, in place of the
// perspective pick. The editor's input step runs it after the GUI's mouse
// pass.
void TakeEditorOrthographicPick(CGameEngine& engine);

// The views' own pass finds the view, point and box under the cursor only
// while it draws, a frame behind the pointer: on slow frames a pointer moved
// and a key pressed at once would act where the pointer was. The editor's
// input step runs this before its tools: the view under the cursor becomes
// the active view and the panel buttons' hover is taken again; over an
// orthographic view (and no window or button) its point and box under the
// cursor become the cursor pick; a pointer just moved from an orthographic
// view onto the perspective view takes the perspective pick again.
void PickUnderEditorCursor(CGameEngine& engine, const POINT& cursor);

void ReleasePreviewTexture();   // releases the preview texture and clears its loaded flag
// The GUI's preview texture, the Entity Tool's 256 x 256 render target: made
// when missing; null without a device or when it cannot be made (logged once).
const int kEntityPreviewSize = 256;
IDirect3DTexture9* EntityPreviewTexture();

// The perspective view from the camera saved last (the camera path's last
// node), titled "Saved Camera", in the screen rectangle; for the GUI's
// "View Saved Camera Path" window. Nothing while no camera is saved; the
// main view is put back afterwards.
void RenderSavedCameraView(float left, float top, float right, float bottom);

// The matrices of the viewport being drawn; the sprite and model passes
// read them.
struct EditorViewMatrices
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMATRIX world;
    D3DXMATRIX worldViewProjection;
    D3DXMATRIX worldInverseTranspose;
};
extern EditorViewMatrices g_EditorViewMatrices;

// The panel's seven buttons: where button i sits on a screen `width` wide,
// and whether the cursor hovers it (the 25 x 25 square, edges included).
POINT EditorPanelButtonPosition(int index, int screenWidth, bool singleView);
bool  IsEditorPanelButtonHovered(POINT button, POINT cursor);
// A click on button i at `now`: runs it unless the last accepted click was
// within 250 ms; true when it ran.
bool  ClickEditorPanelButton(int index, double now);
