// The tool windows' panels: one input step per window kind, run while the
// window is topmost, and the few drawings. Settings the editor, the terrain
// or the sky own are reached through g_EditorServices and the saved-world
// services; the world's own settings live in g_SavedWorldState.
#include "ui/EditorToolPanels.h"

#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/TileNavMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "ui/EditorActions.h"
#include "ui/EditorServices.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/HUDDrawing.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// The Map Viewer's chosen view. It changes only once its list has closed on a different entry, and
// each change asks for the map texture to be made again.
int32_t g_MapViewMode = 0;
// Written every frame from check box 7 of the Environment Properties window: 1 ticked, 0 not.
uint8_t g_EditorRealTimeLights = 0;
// The preview model's turn about Y in radians, read by EntityPreviewMatrices. Each wheel step
// taken with the right button held over the Entity Tool window changes it.
float   entityPreviewAngle = 0.0f;
float   entityPreviewZoom = 0.51f;
NavigationToolSettings g_NavigationToolSettings;

namespace
{
    // The control kind CopySwitches treats as a check box whose label names an editor switch.
    const int    kCheckBox = 1;
    // The water height is taken at most once per 100 ms of timer time, because each change
    // rebuilds the water and flushes the virtual textures.
    const double kWaterStepMs = 100.0;
    const double kRadiusKeyMs = 30.0;
    // DirectInput marks a held key or button with the high bit of its state byte.
    const uint8_t kKeyHeld = 0x80;

    // Timer times of the last water step and the last radius key step. They are shared by every
    // window of each kind.
    double s_LastWaterStep = 0.0;
    double s_LastRadiusKey = 0.0;

    // No bounds check here: each caller first calls Has with a count one above the highest index
    // it reads.
    CGUIControl& C(CGUI& gui, int window, int index) { return gui.windows[window].controls[index]; }
    // True when the window holds at least `count` controls, so indices 0..count-1 are valid.
    bool Has(const CGUI& gui, int window, int count) { return gui.windows[window].controlCount >= count; }
    // A check box counts as ticked in states 1 and 3.
    bool Checked(const CGUIControl& box) { return box.state == 1 || box.state == 3; }
    // A list in state 1 is still open. The input steps wait for it to close, so an entry is taken
    // only once the choice is made.
    bool ListOpen(const CGUIControl& list) { return list.state == 1; }
    int  Chosen(const CGUIControl& list) { return static_cast<int>(list.selection); }
    // Maps the slider's 0..1 position linearly onto a..b. For example, 0.5 between 5 and 100 gives
    // 52.5.
    float Between(const CGUIControl& slider, float a, float b) { return a + slider.sliderPos * (b - a); }

    // Does nothing when no tool service is set. Most input steps call it every frame while their
    // window is on top.
    void Tool(int tool)
    {
        if (g_EditorServices.m_pfnSetEditorTool)
            g_EditorServices.m_pfnSetEditorTool(tool);
    }

    // snprintf cuts the caption to kGUITextLength, terminator included.
    template <typename... A>
    void Caption(CGUIControl& control, const char* format, A... values)
    {
        std::snprintf(control.text, kGUITextLength, format, values...);
    }

    // Every check box of the window sets the editor switch its label names.
    void CopySwitches(CGUI& gui, int window)
    {
        // Walks all controls of the window. A label the service knows no switch for is left alone
        // by it.
        for (int i = 0; i < gui.windows[window].controlCount; ++i)
            if (C(gui, window, i).kind == kCheckBox && g_EditorServices.m_pfnSetEditorSwitch)
                g_EditorServices.m_pfnSetEditorSwitch(C(gui, window, i).text, Checked(C(gui, window, i)));
    }

    void ApplyWeather()
    {
        if (g_SavedWorldApplyServices.m_pfnApplyWeather)
            g_SavedWorldApplyServices.m_pfnApplyWeather(&g_Engine);
    }

    // The water is rebuilt before the virtual textures are flushed, so the flushed textures are
    // redrawn from the new water.
    void RebuildWaterAndTextures()
    {
        if (g_SavedWorldApplyServices.m_pfnRebuildWater)
            g_SavedWorldApplyServices.m_pfnRebuildWater();
        if (g_EditorServices.m_pfnFlushVirtualTextures)
            g_EditorServices.m_pfnFlushVirtualTextures();
    }

    // A slider opened at a setting gives it back only to float precision:
    // that is no change (a change of elevation resets the physics world).
    bool Near(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); }

    // `code` is a DirectInput key code indexing the engine's key state bytes.
    bool KeyDown(int code) { return (g_Engine.m_DirectInput.m_KeyState[code] & kKeyHeld) != 0; }

    // ------------------------------------------------------------ File Operations, Gameplay

    // Taken when it changes, so a name made safe is not made safe (and
    // logged) again on every pass.
    void FileOperationsInput(CGUI& gui, int window, int, float, float)
    {
        // Keeps its value across calls and across every window of this kind.
        static std::string s_LastTyped;
        // Returns when the window has fewer than two controls, the name field is empty, or the
        // text is the same as last pass.
        if (!Has(gui, window, 2) || C(gui, window, 1).text[0] == '\0' || s_LastTyped == C(gui, window, 1).text)
            return;
        // Recorded before the call, so the same typed text is not handed over again.
        s_LastTyped = C(gui, window, 1).text;
        SetCurrentWorldName(C(gui, window, 1).text);
    }

    void FileOperationsTexts(CGUI& gui, int, int, float x, float y)
    {
        // Drawn twice, black one pixel down and right and then white, to give the hint a shadow.
        const char* hint = "Type world name, and select operation...";
        HUDText(gui.titleFont, x + 26, y + 31, D3DCOLOR_ARGB(255, 0, 0, 0), hint);
        HUDText(gui.titleFont, x + 25, y + 30, D3DCOLOR_ARGB(255, 255, 255, 255), hint);
    }

    void GameplayInput(CGUI& gui, int window, int, float, float)
    {
        Tool(6);
        // Copies the window's text field into the gameplay description file name every frame, cut
        // to the buffer's size.
        if (Has(gui, window, 2))
            std::snprintf(g_GameplayDescriptionFile, sizeof g_GameplayDescriptionFile, "%s", C(gui, window, 1).text);
    }

    void ViewElementsInput(CGUI& gui, int window, int, float, float) { CopySwitches(gui, window); }

    // ------------------------------------------------------------ Environment Properties

    void EnvironmentWater(CGUI& gui, int window, double now)
    {
        SavedWorldState& world = g_SavedWorldState;
        CGUIControl& slider = C(gui, window, 2);
        // Without a water plane, the stored height and the slider are held at zero every frame and
        // nothing is rebuilt.
        if (!world.HasWaterPlane)
        {
            world.WaterHeight = 0.0f;
            slider.sliderPos = 0.0f;
            return;
        }
        // The step time is taken even when the height turns out unchanged, so the next check waits
        // another 100 ms.
        if (now - s_LastWaterStep < kWaterStepMs)
            return;
        s_LastWaterStep = now;
        // The slider's 0..1 maps onto whole heights 0..3000. For example, 0.25 gives 750.
        const int height = static_cast<int>(slider.sliderPos * 3000.0f);
        // Compared with the stored height cut to an int, so only a change of a whole unit rebuilds
        // anything.
        if (height == static_cast<int>(world.WaterHeight))
            return;
        world.WaterHeight = static_cast<float>(height);
        Caption(slider, "Water Plane Height [ %d ]", height);
        RebuildWaterAndTextures();
    }

    void EnvironmentFlags(CGUI& gui, int window)
    {
        SavedWorldState& world = g_SavedWorldState;
        // Controls 4, 5 and 6 are the indoor, arena and water plane check boxes.
        const bool indoor = Checked(C(gui, window, 4)), arena = Checked(C(gui, window, 5));
        const bool water = Checked(C(gui, window, 6));
        g_EditorRealTimeLights = Checked(C(gui, window, 7)) ? 1 : 0;
        // The weather is applied again only when the indoor or arena flag flips, and the water is
        // rebuilt only when the water flag flips.
        const bool weatherChanged = indoor != world.IsIndoorLevel || arena != world.IsArenaLevel;
        const bool waterChanged = water != world.HasWaterPlane;
        world.IsIndoorLevel = indoor;
        world.IsArenaLevel = arena;
        world.HasWaterPlane = water;
        if (weatherChanged)
            ApplyWeather();
        if (waterChanged)
            RebuildWaterAndTextures();
    }

    // Outside the moving clock the time stands at 8:00, a third of the slider.
    void EnvironmentTime(CGUI& gui, int window)
    {
        const bool dynamic = Checked(C(gui, window, 10));
        // The global clock switch is an int, compared as 0 or 1. Weather and the saved state
        // change only on a flip.
        if ((dynamic ? 1 : 0) != g_DynamicTimeOfDay)
        {
            g_DynamicTimeOfDay = dynamic ? 1 : 0;
            g_SavedWorldState.DynamicTimeOfDay = dynamic;
            ApplyWeather();
        }
        CGUIControl& slider = C(gui, window, 9);
        if (dynamic)
        {
            // For example, slider 0.3 gives 7.2 hours: hour 7, and 0.2 × 60 + 0.001 gives minute
            // 12.
            const float hours = slider.sliderPos * 24.0f;
            g_GameWorld.m_Hour = static_cast<int32_t>(hours);
            // A slider opened at h:mm gives the minute back a hair under it.
            g_GameWorld.m_Minute = std::min(59, static_cast<int32_t>((hours - std::floor(hours)) * 60.0f + 0.001f));
        }
        else
        {
            g_GameWorld.m_Hour = 8;
            g_GameWorld.m_Minute = 0;
            // The slider is forced back to a third every frame, so dragging it does nothing while
            // the clock stands still.
            slider.sliderPos = 480.0f / 1440.0f;
        }
        char clock[16];
        TimeOfDayCaption(g_GameWorld.m_Hour, g_GameWorld.m_Minute, clock, sizeof clock);
        Caption(slider, "Time Of Day [ %s ]", clock);
    }

    void EnvironmentInput(CGUI& gui, int window, int, float, float)
    {
        // Every index read below, up to 11, needs twelve controls.
        if (!Has(gui, window, 12))
            return;
        const CGUIControl& atmosphere = C(gui, window, 1);
        // The atmosphere choice is taken only once its list has closed on an entry different from
        // the saved setting.
        if (Chosen(atmosphere) != g_SavedWorldState.EnvironmentSetting && !ListOpen(atmosphere))
        {
            g_SavedWorldState.EnvironmentSetting = Chosen(atmosphere);
            ApplyWeather();
        }
        // The water step runs before the flags are read, so it sees the water plane flag as it
        // stood before this frame's check box.
        EnvironmentWater(gui, window, GetTimerTime());
        EnvironmentFlags(gui, window);
        CGUIControl& fog = C(gui, window, 8);
        // The caption shows the fog distance the sky service reports, not the slider's value, and
        // 0 without the service.
        const float shown = g_EditorServices.m_pfnGetFogDistance ? g_EditorServices.m_pfnGetFogDistance() : 0.0f;
        Caption(fog, "Fog Distance [ %0.1f ]", static_cast<double>(shown));
        // The slider maps onto 0..50000, raised to at least 1. For example, 0.1 gives 5000.
        const float fogDistance = std::max(1.0f, fog.sliderPos * 50000.0f);
        // Runs before SetSky, so the clock switch handed to the sky is this frame's.
        EnvironmentTime(gui, window);
        // Sent every frame: storm is 1 when check box 11 is ticked, else 0.
        if (g_EditorServices.m_pfnSetSky)
            g_EditorServices.m_pfnSetSky(fogDistance, Checked(C(gui, window, 11)) ? 1.0f : 0.0f,
                                         g_DynamicTimeOfDay != 0);
    }

    // ------------------------------------------------------------ Terrain Tool, Entity Tool, roads

    void TerrainInput(CGUI& gui, int window, int, float, float)
    {
        Tool(1);
        if (!Has(gui, window, 4))
            return;
        CGUIControl& skirt = C(gui, window, 2);
        // The caption shows the stored offset. The slider's 0..1 position is stored as the offset
        // itself.
        Caption(skirt, "Terrain Skirt Size [ %0.2f ]", static_cast<double>(g_SavedWorldState.TerrainSkirtYOffset));
        if (!Near(skirt.sliderPos, g_SavedWorldState.TerrainSkirtYOffset))
        {
            g_SavedWorldState.TerrainSkirtYOffset = skirt.sliderPos;
            if (g_EditorServices.m_pfnApplyTerrainBlockSize)
                g_EditorServices.m_pfnApplyTerrainBlockSize();
        }
        CGUIControl& elevation = C(gui, window, 3);
        // The setter is called only when the requested elevation differs from the current one by
        // more than Near's tolerance.
        const float current = g_EditorServices.m_pfnGetTerrainMaxElevation ? g_EditorServices.m_pfnGetTerrainMaxElevation() : 0.0f;
        Caption(elevation, "Max Terrain Elevation [ %0.2f ]", static_cast<double>(current));
        // The slider maps onto 0..200. For example, 0.5 asks for 100.
        const float wanted = elevation.sliderPos * 200.0f;
        if (Near(wanted, current) || !g_EditorServices.m_pfnSetTerrainMaxElevation)
            return;
        g_EditorServices.m_pfnSetTerrainMaxElevation(wanted);
        // After the elevation changes, the physics world is reset, then the water and the virtual
        // textures are rebuilt.
        if (g_SavedWorldApplyServices.m_pfnResetPhysicsWorld)
            g_SavedWorldApplyServices.m_pfnResetPhysicsWorld();
        RebuildWaterAndTextures();
    }

    // The preview turns with the wheel while the right button is held over the window.
    void TurnPreview(const CGUIWindow& window)
    {
        const MouseState& mouse = g_Engine.m_DirectInput.m_MouseState;
        POINT cursor = { 0, 0 };
        // Without the cursor service the cursor stays at (0, 0), and the test runs against that
        // point.
        if (g_GUIFrameServices.m_pfnGetCursor)
            g_GUIFrameServices.m_pfnGetCursor(&cursor);
        // Edges count as inside.
        const bool inside = cursor.x >= window.x && cursor.x <= window.x + window.width && cursor.y >= window.y &&
                            cursor.y <= window.y + window.height;
        // lZ is the wheel movement this frame. For example, 120 turns the model by -3 radians.
        if ((mouse.buttons[1] & kKeyHeld) && inside)
            entityPreviewAngle -= 0.025f * static_cast<float>(mouse.lZ);
    }

    void EntityToolInput(CGUI& gui, int window, int, float, float)
    {
        Tool(2);
        if (g_EditorServices.m_pfnUpdateEntityTool)
            g_EditorServices.m_pfnUpdateEntityTool();
        CopySwitches(gui, window);
        if (!Has(gui, window, 2))
            return;
        CGUIControl& spawn = C(gui, window, 1);
        // For example, slider 0.25 gives a zoom of 0.76.
        entityPreviewZoom = (1.0f - spawn.sliderPos) + 0.01f;
        // Either the service or its result may be missing. Both cases show an empty name.
        const char* name = g_EditorServices.m_pfnSpawnTypeName ? g_EditorServices.m_pfnSpawnTypeName() : "";
        Caption(spawn, "Entity To Spawn [ %s ]", name ? name : "");
        TurnPreview(gui.windows[window]);
    }

    // The type INSERT places, when the model table holds a model for it.
    const CD3DSkinnedMesh* PreviewModel(int type)
    {
        // A type outside 0..kMaxEntityModels-1, including -1 for none, gives null. Otherwise the
        // first model of that type's row is used.
        return type >= 0 && type < kMaxEntityModels ? pEntityModels[type][0] : nullptr;
    }

    // The chosen model turned and zoomed into the preview target, then the
    // target on the panel (the last picture when nothing was drawn).
    void EntityToolSprites(CGUI&, int, int, float x, float y)
    {
        const EditorServices& e = g_EditorServices;
        IDirect3DTexture9* target = e.m_pfnEntityPreviewTexture ? e.m_pfnEntityPreviewTexture() : nullptr;
        const int type = e.m_pfnSpawnType ? e.m_pfnSpawnType() : -1;
        const CD3DSkinnedMesh* model = PreviewModel(type);
        // The model is drawn only when the target, the model and the render service are all
        // present.
        if (target && model && e.m_pfnRenderEntityPreview)
        {
            D3DXMATRIX world, view, projection;
            EntityPreviewMatrices(type, model->m_fRadius, &world, &view, &projection);
            e.m_pfnRenderEntityPreview(target, type, world, view, projection);
        }
        HUDPicture(target, x + 5, y + 20, 1, 1, D3DCOLOR_ARGB(255, 255, 255, 255));
    }

    // Lets go of the preview target when the window closes. The target service makes a new one on
    // the next sprite pass.
    void EntityToolClosed(CGUI&, int, int)
    {
        if (g_EditorServices.m_pfnReleaseEntityPreview)
            g_EditorServices.m_pfnReleaseEntityPreview();
    }

    void EntitiesBrowserDrawing(CGUI&, int, int, float x, float y)
    {
        if (g_EditorServices.m_pfnDrawGraphPanel)
            g_EditorServices.m_pfnDrawGraphPanel(x, y);
    }

    void SavedCameraSprites(CGUI&, int, int, float x, float y)
    {
        if (g_EditorServices.m_pfnRenderSavedCameraView)
            g_EditorServices.m_pfnRenderSavedCameraView(x + 9, y + 25, x + 508, y + 508);
    }

    // The road drawing follows every sample for "Spline Curve", every 40th
    // for "Lines"; the two boxes add the roads' and the segments' bounds.
    void RoadSystemInput(CGUI& gui, int window, int, float, float)
    {
        Tool(7);
        CopySwitches(gui, window);
        if (Has(gui, window, 3) && g_EditorServices.m_pfnSetEditorSwitch)
            g_EditorServices.m_pfnSetEditorSwitch("Road Render Style", Chosen(C(gui, window, 2)) != 0);
    }

    // The two boxes choose what the city's debug drawing shows while this
    // window is on top: the lots, the building footprints.
    void ProceduralBuildingsInput(CGUI& gui, int window, int, float, float)
    {
        Tool(10);
        CopySwitches(gui, window);
    }

    void MapViewerInput(CGUI& gui, int window, int, float, float)
    {
        if (!Has(gui, window, 3))
            return;
        const CGUIControl& view = C(gui, window, 2);
        // Nothing happens while the list is open or when it still shows the current mode.
        if (Chosen(view) == g_MapViewMode || ListOpen(view))
            return;
        g_MapViewMode = Chosen(view);
        gui.PerformMenuAction(MENU_ACTION_REGENERATE_MAP_TEXTURE, 0, 0);
    }

    void MapViewerSprites(CGUI&, int, int, float x, float y)
    {
        HUDPicture(g_pMiniMapRenderTexture, x + 7, y + 50, 1, 1, D3DCOLOR_ARGB(255, 255, 255, 255));
    }
}

void EntityPreviewMatrices(int type, float radius, D3DXMATRIX* world, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    // The model turns about Y by the preview angle. The camera looks from the fixed eye along the
    // diagonal toward the origin.
    D3DXMatrixRotationY(world, entityPreviewAngle);
    const D3DXVECTOR3 eye(300.000092f, 300.001f, 300.001f), at(0.0001f, 0.001f, 0.001f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(view, &eye, &at, &up);
    // Types 4 and 5 use a wider scale factor than the rest.
    const float scale = type == 4 || type == 5 ? 0.405f : 0.225f;
    // The square orthographic side scales with the model's radius. For example, radius 10, type 0
    // and zoom 0.51 give 2 × 10 × 0.225 × 3 × 0.51 = 6.885.
    const float side = 2.0f * radius * scale * 3.0f * entityPreviewZoom;
    // The eye sits about 520 units from the target, inside the 0.06..1605 depth range.
    D3DXMatrixOrthoLH(projection, side, side, 0.06f, 1605.0f);
}

int TileSizeOfSlider(float position)
{
    const float value = 8.0f + std::clamp(position, 0.0f, 1.0f) * 120.0f;
    // The slider maps onto 8..128 and is rounded down to a multiple of 8. For example, 0.5 gives
    // 68, then 8 × 8 = 64. The ends give 8 and 128.
    return static_cast<int>(value * 0.125f) * 8;
}

void TimeOfDayCaption(int hour, int minute, char* out, int size)
{
    // The minute gets a leading zero and the hour does not: (8, 5) gives "8:05". The result is cut
    // to `size`.
    std::snprintf(out, static_cast<size_t>(size), minute < 10 ? "%d:0%d" : "%d:%d", hour, minute);
}

namespace
{
    // ------------------------------------------------------------ Tree & Rock Tool

    // "=" or the pad's "+" widen the placement radius, "-" narrows it, one
    // hundredth of the slider each 30 ms.
    void StepRadiusKeys(CGUIControl& radius, double now)
    {
        // The 30 ms wait counts from the last step taken, so a key pressed after a pause steps at
        // once.
        if (now - s_LastRadiusKey < kRadiusKeyMs)
            return;
        if (KeyDown(DIK_EQUALS) || KeyDown(DIK_ADD))
            radius.sliderPos = std::min(1.0f, radius.sliderPos + 0.01f);
        else if (KeyDown(DIK_MINUS) || KeyDown(DIK_SUBTRACT))
            radius.sliderPos = std::max(0.01f, radius.sliderPos - 0.01f);
        else
            return;
        s_LastRadiusKey = now;
    }

    void TreeAndRockInput(CGUI& gui, int window, int, float, float)
    {
        // Every index read below, up to 8, needs nine controls.
        if (!Has(gui, window, 9))
            return;
        SavedWorldState& world = g_SavedWorldState;
        world.CoverageBaseType = static_cast<int8_t>(Chosen(C(gui, window, 1)));
        // The slider maps onto 0..62260, cut to an int. For example, 0.5 gives 31130.
        world.CoverageDensity = static_cast<int32_t>(C(gui, window, 3).sliderPos * 62260.0f);
        Caption(C(gui, window, 3), "Foliage Density [ %d ]", world.CoverageDensity);
        world.CoverageMinYAngle = C(gui, window, 4).sliderPos;
        world.CoverageMaxYAngle = C(gui, window, 5).sliderPos;
        Caption(C(gui, window, 4), "Min Terrain Y Angle [ %0.3f ]", static_cast<double>(world.CoverageMinYAngle));
        Caption(C(gui, window, 5), "Max Terrain Y Angle [ %0.3f ]", static_cast<double>(world.CoverageMaxYAngle));
        // Choice 1 of list 6 selects tool 5; any other choice selects tool 4.
        Tool(Chosen(C(gui, window, 6)) == 1 ? 5 : 4);
        world.CoverageImposterTextureType = static_cast<int8_t>(Chosen(C(gui, window, 7)));
        CGUIControl& radius = C(gui, window, 8);
        StepRadiusKeys(radius, GetTimerTime());
        // The slider maps onto whole radii 1..1001. For example, 0.01 gives 11.
        const int placement = static_cast<int>(radius.sliderPos * 1000.0f + 1.0f);
        // The brush radius is written only when the service hands back a non-null pointer.
        if (float* brush = g_EditorServices.m_pfnPlacementRadius ? g_EditorServices.m_pfnPlacementRadius() : nullptr)
            *brush = static_cast<float>(placement);
        Caption(radius, "Foliage Radius [ %d]", placement);
    }

    // ------------------------------------------------------------ Procedural Rock Tool

    void RockToolInput(CGUI& gui, int window, int, float, float)
    {
        if (!Has(gui, window, 13) || !g_EditorServices.m_pfnSetRockTool)
            return;
        // Every field is overwritten from the window below, so the defaults never reach the
        // generator.
        RockToolValues rock;
        rock.skeletonView = Checked(C(gui, window, 2));
        rock.rockScale = Between(C(gui, window, 7), 5.0f, 100.0f);
        Caption(C(gui, window, 7), "Procedural Rock Scale [ %0.2f ]", static_cast<double>(rock.rockScale));
        rock.heightOffset = Between(C(gui, window, 8), -1.0f, 1.0f);
        Caption(C(gui, window, 8), "Skeleton Height Offset [ %0.3f ]", static_cast<double>(rock.heightOffset));
        rock.cubeSize = Between(C(gui, window, 9), 0.01f, 0.5f);
        Caption(C(gui, window, 9), "Skeleton Cube Size [ %0.3f ]", static_cast<double>(rock.cubeSize));
        rock.raycastDistance = Between(C(gui, window, 10), 0.01f, 1.0f);
        // The distance is shown as a percentage, and "%%" prints the percent sign.
        Caption(C(gui, window, 10), "Max Raycast Distance [ %0.2f%% ]", static_cast<double>(rock.raycastDistance) * 100.0);
        // Cut toward zero, so 6 comes only at the slider's end. For example, 0.7 gives 4.8, then
        // 4.
        rock.iterations = static_cast<int32_t>(Between(C(gui, window, 11), 2.0f, 6.0f));
        Caption(C(gui, window, 11), "Num Procedural Iterations [ %d ]", rock.iterations);
        rock.noiseScale = Between(C(gui, window, 12), 0.01f, 2.0f);
        Caption(C(gui, window, 12), "Noise Scale Factor [ %0.2f ]", static_cast<double>(rock.noiseScale));
        // The whole set of settings is sent every frame, changed or not.
        g_EditorServices.m_pfnSetRockTool(rock);
    }

    // ------------------------------------------------------------ Pathfinding and navigation

    void PathfindingSize(int choice)
    {
        const float sides[] = { 400.0f, 2000.0f, 6400.0f, 12800.0f };
        NavigationToolSettings& nav = g_NavigationToolSettings;
        // Choices 0..3 pick from the table. Any other choice gives 25600.
        nav.areaSide = choice >= 0 && choice < 4 ? sides[choice] : 25600.0f;
        // Choice 0 builds to height 200, choice 1 to 1000, and every other choice to 2000.
        nav.buildHeight = choice == 0 ? 200.0f : choice == 1 ? 1000.0f : 2000.0f;
    }

    void PathfindingInput(CGUI& gui, int window, int, float, float)
    {
        // The tool is set even when the window is short of controls.
        Tool(9);
        if (!Has(gui, window, 21))
            return;
        CopySwitches(gui, window);
        NavBuildSettings& build = g_NavBuildSettings;
        PathfindingSize(Chosen(C(gui, window, 1)));
        const int tile = TileSizeOfSlider(C(gui, window, 5).sliderPos);
        build.m_TileSize = static_cast<float>(tile);
        Caption(C(gui, window, 5), "Tile Size [ %d ]", tile);
        build.m_CellSize = Between(C(gui, window, 6), 0.01f, 5.0f);
        Caption(C(gui, window, 6), "Rasterization Cell Size [ %0.3f ]", static_cast<double>(build.m_CellSize));
        build.m_CellHeight = Between(C(gui, window, 7), 0.01f, 5.0f);
        Caption(C(gui, window, 7), "Rasterization Cell Height [ %0.3f ]", static_cast<double>(build.m_CellHeight));
        // The slider maps onto 1..32, cut to an int.
        int detail = static_cast<int>(Between(C(gui, window, 16), 1.0f, 32.0f));
        // When input optimisation is off and the area is the largest, 25600, the terrain detail
        // step is at least 2.
        if (!g_NavBuilderFlags.inputOptimisation && g_NavigationToolSettings.areaSide >= 25600.0f)
            detail = std::max(detail, 2);
        build.m_TerrainSampleStep = static_cast<float>(detail);
        Caption(C(gui, window, 16), "Input Terrain Detail [ %d ]", detail);
        build.m_EdgeMaxError = Between(C(gui, window, 17), 0.1f, 25.0f);
        Caption(C(gui, window, 17), "Max Edge Error[ %0.3f ]", static_cast<double>(build.m_EdgeMaxError));
        // The slider maps onto 1..64, cut to an int.
        g_NavigationToolSettings.nearEntityBuffer = static_cast<int32_t>(Between(C(gui, window, 18), 1.0f, 64.0f));
        Caption(C(gui, window, 18), "Terrain Near Entity Buffer [ %d ]", g_NavigationToolSettings.nearEntityBuffer);
    }

    void PathfindingSprites(CGUI&, int, int, float x, float y)
    {
        // A one-pixel line, 200 pixels wide, drawn across the panel.
        HUDBox(x + 12, y + 100, 200, 1, D3DCOLOR_ARGB(255, 120, 120, 120));
    }

    // Clamps to 0..1 and rounds to 0..255. For example, 0.5 gives 128.
    int ColourByte(float value) { return static_cast<int>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

    void CentredShadowedText(CGUI& gui, float cx, float cy, D3DCOLOR colour, const char* text)
    {
        int width = 0, height = 0;
        HUDMeasure(gui.textFont, text, &width, &height);
        // Integer halving of the text's size centres it on (cx, cy), give or take a pixel.
        const float left = cx - static_cast<float>(width / 2), top = cy - static_cast<float>(height / 2);
        HUDShadowedText(gui.textFont, left, top, 0xFF191919, colour, text);
    }

    void PathfindingTexts(CGUI& gui, int, int, float x, float y)
    {
        const D3DXCOLOR& c = NavStatusText.m_Colour;
        // The status text's floating-point colour is turned into a packed ARGB colour, one channel
        // at a time.
        const D3DCOLOR colour = D3DCOLOR_ARGB(ColourByte(c.a), ColourByte(c.r), ColourByte(c.g), ColourByte(c.b));
        CentredShadowedText(gui, x + 112, y + 112, colour, NavStatusText.m_Text);
    }

    void NavigationCrowdInput(CGUI& gui, int window, int, float, float)
    {
        // The same tool number as the Pathfinding window.
        Tool(9);
        if (!Has(gui, window, 6))
            return;
        NavigationToolSettings& nav = g_NavigationToolSettings;
        nav.agentSizeScale = Between(C(gui, window, 3), 0.1f, 16.0f);
        nav.agentSpeedScale = Between(C(gui, window, 4), 0.1f, 16.0f);
        nav.obstacleScale = Between(C(gui, window, 5), 0.1f, 8.0f);
        Caption(C(gui, window, 3), "Agent Size Scale To Spawn [ x %0.3f ]", static_cast<double>(nav.agentSizeScale));
        Caption(C(gui, window, 4), "Agent Speed Scale To Spawn [ x %0.3f ]", static_cast<double>(nav.agentSpeedScale));
        Caption(C(gui, window, 5), "Obstacle Scale To Spawn [ x %0.3f ]", static_cast<double>(nav.obstacleScale));
    }

    void NavigationCrowdTexts(CGUI& gui, int, int, float x, float y)
    {
        const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
        // Statistics are shown only when the tile nav mesh, its nav mesh and its crowd all exist.
        // Otherwise a single red line is drawn.
        const bool built = g_pTileNavMesh && g_pTileNavMesh->m_pNavMesh && g_pTileNavMesh->m_pCrowd;
        if (!built)
        {
            CentredShadowedText(gui, x + 150, y + 50, D3DCOLOR_ARGB(255, 255, 50, 50),
                                "All NavMesh/TileCache/Crowd Data *NOT* Built!");
            return;
        }
        const NavStatistics& s = g_NavStatistics;
        char line[128];
        CentredShadowedText(gui, x + 150, y + 32, D3DCOLOR_ARGB(255, 50, 255, 50), "All NavMesh/TileCache/Crowd Data Built!");
        // Counts are shown in thousands. For example, 12345 polygons print as "12.35k".
        std::snprintf(line, sizeof line, "[ %0.2fk Polys / %0.1fk Verts / %0.2fk Tiles ]", s.m_PolyCount / 1000.0,
                      s.m_VertCount / 1000.0, s.m_TileCount / 1000.0);
        CentredShadowedText(gui, x + 150, y + 48, white, line);
        const CNavPathTool* path = g_pTileNavMesh->m_pPathTool;
        // Without a path tool the point count shows 0.
        std::snprintf(line, sizeof line, "[ %d navPts / %d Crowd Agents / %d Dynamic Obstacles ]",
                      path ? path->m_StraightPathCount : 0, s.m_ActiveAgents, s.m_ActiveObstacles);
        CentredShadowedText(gui, x + 150, y + 64, white, line);
        std::snprintf(line, sizeof line, "[ %0.3fms Frame Processing Time ]", s.m_UpdateTimeMs);
        CentredShadowedText(gui, x + 150, y + 80, white, line);
    }
}

// One entry per window kind: the input step, the sprite-pass drawing, the text-pass drawing and,
// for the Entity Tool, the step run when its window closes. Kind 76 draws the same background in
// both passes.
const MenuPanel kEditorToolPanels[] = {
    { 60, &FileOperationsInput, nullptr, &FileOperationsTexts },
    { 61, &ViewElementsInput, nullptr, nullptr },
    { 62, &EnvironmentInput, nullptr, nullptr },
    { 63, &TerrainInput, nullptr, nullptr },
    { 64, &EntityToolInput, &EntityToolSprites, nullptr, &EntityToolClosed },
    { 66, &RoadSystemInput, nullptr, nullptr },
    { 67, &MapViewerInput, &MapViewerSprites, nullptr },
    { 68, &TreeAndRockInput, nullptr, nullptr },
    { 69, &GameplayInput, nullptr, nullptr },
    { 74, nullptr, &SavedCameraSprites, nullptr },
    { 76, nullptr, &EntitiesBrowserDrawing, &EntitiesBrowserDrawing },
    { 77, &PathfindingInput, &PathfindingSprites, &PathfindingTexts },
    { 78, &NavigationCrowdInput, nullptr, &NavigationCrowdTexts },
    { 79, &RockToolInput, nullptr, nullptr },
    { 80, &ProceduralBuildingsInput, nullptr, nullptr },
};
// The entry count, worked out from the table's size.
const int kEditorToolPanelCount = static_cast<int>(sizeof(kEditorToolPanels) / sizeof(kEditorToolPanels[0]));
