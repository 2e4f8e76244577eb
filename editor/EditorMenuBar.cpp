/*
 * Draws the editor's chrome each frame and turns menu clicks into GUI calls. RenderEditorMenuBar
 * gathers the screen size and cursor into a Chrome value and fills the top bar and its dividing
 * line. It then draws the physics banner, the title and the status line, and draws the menus last;
 * the menus' hover test also fires each menu's window or action. Tool names and tips come from a
 * fixed table searched by tool number. The public helpers hold the layout and colour arithmetic
 * the drawing uses.
 */
#include "editor/EditorMenuBar.h"

#include "editor/WorldEditor.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/MenuWindows.h"
#include "world/WorldPicking.h"

#include <algorithm>
#include <cstdio>

// Drawn left to right in this order. Each entry sets exactly one of window and action and leaves
// the other at -1, which is how RunMenu tells them apart.
const EditorMenu kEditorMenus[kEditorMenuCount] = {
    { "File", MENU_WINDOW_FILE_OPERATIONS, -1 },
    { "View", MENU_WINDOW_VIEW_ELEMENTS, -1 },
    { "Environment", MENU_WINDOW_ENVIRONMENT_PROPERTIES, -1 },
    { "Terrain", MENU_WINDOW_TERRAIN_TOOL, -1 },
    { "Entities", MENU_WINDOW_ENTITY_TOOL, -1 },
    { "World Graph", MENU_WINDOW_WORLD_GRAPH, -1 },
    { "Pathfinding", MENU_WINDOW_PATHFINDING_TOOL, -1 },
    { "Road System", MENU_WINDOW_SVG_ROAD_SYSTEM, -1 },
    { "Buildings", MENU_WINDOW_PROCEDURAL_BUILDINGS, -1 },
    { "Trees & Rocks", MENU_WINDOW_TREE_AND_ROCK_TOOL, -1 },
    { "Gameplay", MENU_WINDOW_GAMEPLAY_TOOL, -1 },
    { "Settings", MENU_WINDOW_OPTIONS, -1 },
    { "Exit", -1, MENU_ACTION_LEAVE_WORLD_EDITOR },
};

namespace
{
    struct ToolText
    {
        int32_t     tool;
        const char* name;
        const char* tip;
    };

    // Returned for any tool number not in kToolTexts, EDITOR_TOOL_NONE included.
    const ToolText kNoTool = {
        EDITOR_TOOL_NONE, "None", "No tool is selected.  Use the menu at the top of the screen, or select an open window."
    };
    const ToolText kToolTexts[] = {
        { EDITOR_TOOL_TERRAIN, "Terrain Adjust", "Use LEFT mouse button to raise terrain, RIGHT mouse button to lower it." },
        { EDITOR_TOOL_ENTITY, "Entity Tool",
          "'INSERT' places new entity. 'DELETE' Removes selected entity. Hold 'F' to rotate & LEFT click to translate "
          "hilighted entity." },
        { EDITOR_TOOL_FARMLAND, "Farmland Tool", "F2 generates farmland, F3 generates and saves textures." },
        { EDITOR_TOOL_FOLIAGE_ADD, "Foliage Add Tool",
          "Use LEFT mouse button to add foliage into the world, adjust brush settings in 'Foliage Tool' window." },
        { EDITOR_TOOL_FOLIAGE_REMOVE, "Foliage Remove Tool",
          "Use LEFT mouse button to remove foliage from the world, adjust brush settings in 'Foliage Tool' window." },
        { EDITOR_TOOL_GAMEPLAY, "Gameplay Tool",
          "Use LEFT mouse button to change the positions of the command or spawn points.  Choose which point to edit "
          "in the 'Gameplay Tool' window." },
        { EDITOR_TOOL_ROAD_SYSTEM, "Road System Tool",
          "Visualize the .svg ( SCALABLE VECTOR GRAPHICS ) road system currently imported into the world." },
        { EDITOR_TOOL_BOUNDING_BOX, "Bounding Box Tool",
          "Use left mouse button click+drag to place each axis of the bounding box in the world. Left-click after "
          "each step." },
        { EDITOR_TOOL_PATHFINDING, "Pathfinding Tool",
          "LEFT/RIGHT mouse button to place TestNavPath start/end points. 'C' spawns a Crowd Agent. 'O' spawns "
          "Obstacle. RESET button clears all navPts/Agents/Obstacles." },
        { EDITOR_TOOL_BUILDINGS, "Buildings Tool",
          "Use this tool to visualize the procedural cities, and generate/save them." },
    };

    // A linear search where the first matching row wins; any other number gets kNoTool, so callers
    // always receive valid strings.
    const ToolText& FindTool(int tool)
    {
        for (const ToolText& t : kToolTexts)
            if (t.tool == tool)
                return t;
        return kNoTool;
    }

    const char kTitleFormat[] = "Skarnhold - %s";
    const char kTitleBuild[] = "World Editor (3.3.2016) PRE-ALPHA Build v1.01";
    const D3DCOLOR kBarColour = 0xE60F0F0F;
    const D3DCOLOR kBlack = 0xFF000000;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kTitleColour = 0xC8C8C8C8;
    // Grey levels in 0..1 for an idle, pressed and hovered menu box; EditorColourByte turns them
    // back into the bytes 60, 20 and 90.
    const float kMenuGrey = 60.0f / 255.0f;
    const float kMenuHoverGrey = 90.0f / 255.0f;
    const float kMenuPressedGrey = 20.0f / 255.0f;

    // Rebuilt for every frame in RenderEditorMenuBar, with the screen size from the display mode
    // and the cursor in client coordinates.
    struct Chrome
    {
        CGameEngine& engine;
        CGUI&        gui;
        int          width;
        int          height;
        POINT        cursor;
    };

    // Stretches the reference texture over the rectangle by scaling the sprite to w by h at (x,
    // y), tinted with colour.
    void FillRect(const Chrome& c, float x, float y, float w, float h, D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(w, h);
        const D3DXVECTOR2 position(x, y);
        c.engine.DrawSprite(&scale, g_pReferenceTexture, nullptr, nullptr, 0.0f, &position, colour);
    }

    // With a null font the extents stay zero, so layout still proceeds and Text simply draws
    // nothing.
    void Measure(CD3DFont* font, const char* text, int* w, int* h)
    {
        *w = 0;
        *h = 0;
        if (font)
            font->GetTextExtent(text, w, h);
    }

    void Text(CD3DFont* font, float x, float y, D3DCOLOR colour, const char* text)
    {
        if (font)
            font->DrawText(x, y, colour, text);
    }

    D3DCOLOR Grey(float level)
    {
        const uint8_t b = EditorColourByte(level);
        return D3DCOLOR_ARGB(255, b, b, b);
    }

    // Drawn only while g_physicsEditorActive is exactly 1. The black copy sits one pixel left and
    // up of the white one as a shadow. The banner is centred on the screen's middle near row 60;
    // for example, a 100 px banner on a 1280 px screen starts at 590.
    void DrawBanner(const Chrome& c)
    {
        if (g_physicsEditorActive != 1)
            return;
        const char* banner = "PHYSICS EDITOR";
        int tw = 0, th = 0;
        Measure(c.gui.verdana11Font, banner, &tw, &th);
        const int cx = c.width / 2;
        Text(c.gui.verdana11Font, static_cast<float>(cx - tw / 2 - 1), static_cast<float>(59 - th / 2), kBlack, banner);
        Text(c.gui.verdana11Font, static_cast<float>(cx - tw / 2), static_cast<float>(60 - th / 2), kWhite, banner);
    }

    void DrawTitle(const Chrome& c)
    {
        char title[128];
        snprintf(title, sizeof(title), kTitleFormat, kTitleBuild);
        int tw = 0, th = 0;
        Measure(c.gui.titleFont, title, &tw, &th);
        Text(c.gui.titleFont, static_cast<float>(EditorTitleX(c.width, tw)), 2.0f, kTitleColour, title);
    }

    // One status box; `inset` is 2 for the boxes from the left edge, 4 for
    // those from the right.
    void StatusBox(const Chrome& c, int x, int width, int inset, const char* text)
    {
        // A 14 px black box 18 px above the bottom edge. It starts 2 px into its slot and is
        // narrowed by inset, and the text sits 2 px further in.
        FillRect(c, static_cast<float>(x + 2), static_cast<float>(c.height - 18), static_cast<float>(width - inset),
                 14.0f, kBlack);
        Text(c.gui.titleFont, static_cast<float>(x + 4), static_cast<float>(c.height - 17), kWhite, text);
    }

    // The tool name goes in 0..90 and the tip from 90, sized to its measured width. The picked
    // world point goes in the rightmost 164 px, and the frame rate in the 70 px just left of that.
    void DrawStatusLine(const Chrome& c)
    {
        const ToolText& tool = FindTool(editorTool);
        char position[96];
        const D3DXVECTOR3& p = g_CursorPick.m_vPoint;
        snprintf(position, sizeof(position), "X: %0.2f Y: %0.2f Z: %0.2f", static_cast<double>(p.x),
                 static_cast<double>(p.y), static_cast<double>(p.z));
        char fps[32];
        snprintf(fps, sizeof(fps), "FPS: %0.1f", static_cast<double>(c.engine.m_UpdatesPerSecond));
        int tw = 0, th = 0;
        Measure(c.gui.titleFont, tool.tip, &tw, &th);
        StatusBox(c, 0, 90, 2, tool.name);
        StatusBox(c, 90, tw + 4, 2, tool.tip);
        StatusBox(c, c.width - 164, 164, 4, position);
        StatusBox(c, c.width - 234, 70, 4, fps);
    }

    void RunMenu(CGUI& gui, const EditorMenu& menu)
    {
        if (menu.window >= 0)
            gui.OpenMenuWindow(menu.window, -1.0f, -1.0f);
        else
            gui.PerformMenuAction(menu.action, 0, 0);
    }

    // Each menu takes a slot tw + 40 wide, and its box is filled tw + 38 wide from x + 1. Boxes
    // and clicks are handled in this pass and labels in the second, so both loops must advance x
    // identically or the labels drift off their boxes.
    void DrawMenus(const Chrome& c)
    {
        const bool pressed = (c.engine.m_DirectInput.m_MouseState.buttons[0] & 0x80) != 0;
        int x = 0;
        for (const EditorMenu& menu : kEditorMenus)
        {
            int tw = 0, th = 0;
            Measure(c.gui.titleFont, menu.name, &tw, &th);
            const bool hovered = IsEditorMenuHovered(x, tw, c.cursor, c.gui.draggingWindow != 0);
            // A hovered box is lighter than the idle grey, and darker than both while the left
            // button is down.
            const float level = !hovered ? kMenuGrey : pressed ? kMenuPressedGrey : kMenuHoverGrey;
            FillRect(c, static_cast<float>(x + 1), 0.0f, static_cast<float>(tw + 38), 16.0f, Grey(level));
            if (hovered && pressed)
                RunMenu(c.gui, menu);
            x += tw + 40;
        }
        x = 0;
        for (const EditorMenu& menu : kEditorMenus)
        {
            int tw = 0, th = 0;
            Measure(c.gui.titleFont, menu.name, &tw, &th);
            // Centres the label in its slot: tw 30 gives a 70 px slot and a left edge at x + 20.
            // The black shadow is offset one pixel right and down.
            const int left = x + (tw + 40) / 2 - tw / 2;
            Text(c.gui.titleFont, static_cast<float>(left + 1), static_cast<float>(9 - th / 2), kBlack, menu.name);
            Text(c.gui.titleFont, static_cast<float>(left), static_cast<float>(8 - th / 2), kWhite, menu.name);
            x += tw + 40;
        }
    }
}

const char* EditorToolName(int tool)
{
    return FindTool(tool).name;
}

const char* EditorToolTip(int tool)
{
    return FindTool(tool).tip;
}

int EditorTitleX(int screenWidth, int titleWidth)
{
    // Keeps the title's right edge one pixel in from the screen's, but never left of
    // kEditorTitleMinX. A 300 px title gives 979 on a 1280 px screen; on a 1024 px screen it gives
    // 723, which is clamped to 900.
    return std::max(screenWidth - titleWidth - 1, kEditorTitleMinX);
}

bool IsEditorMenuHovered(int x, int nameWidth, POINT cursor, bool draggingWindow)
{
    // Both ends are inclusive, so the hover area is the slot less its last pixel horizontally and
    // rows 0..kEditorMenuBarHeight vertically. Any window drag suppresses every menu.
    return !draggingWindow && cursor.x >= x && cursor.x <= x + nameWidth + 39 && cursor.y >= 0 &&
           cursor.y <= kEditorMenuBarHeight;
}

uint8_t EditorColourByte(float level)
{
    // Clamping first keeps the cast from wrapping. Inside the range the value rounds to nearest;
    // for example, 0.5 gives 128.
    if (level >= 1.0f)
        return 255;
    if (level <= 0.0f)
        return 0;
    return static_cast<uint8_t>(level * 255.0f + 0.5f);
}

void RenderEditorMenuBar(CGUI& gui)
{
    const DisplayMode& mode = GetCurrentDisplayMode();
    Chrome c{ g_Engine, gui, static_cast<int>(mode.width), static_cast<int>(mode.height), { 0, 0 } };
    g_Engine.GetCursorClientPos(&c.cursor);
    // The bar is 17 px tall, with a 1 px black line at row 17 beneath it.
    FillRect(c, 0.0f, 0.0f, static_cast<float>(c.width), 17.0f, kBarColour);
    FillRect(c, 0.0f, 17.0f, static_cast<float>(c.width), 1.0f, kBlack);
    DrawBanner(c);
    DrawTitle(c);
    DrawStatusLine(c);
    DrawMenus(c);
}
