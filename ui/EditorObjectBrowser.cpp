// The world editor's object browser and the inspector's header. Each frame
// the browser lays its rows out anew from the entity table, the trigger list
// and the campaign; only rows inside its panel take the mouse, and a dropped
// event name is copied into the trigger cut to the trigger name's length.
#include "ui/EditorObjectBrowser.h"

#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/Window.h"
#include "ui/EditorServices.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/HUDDrawing.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindows.h"
#include "ui/ScreenMessages.h"
#include "ui/ViewportClip.h"
#include "world/Campaign.h"
#include "world/WorldPicking.h"
#include "world/WorldTriggers.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Renders the world editor's object browser and the object inspector's header as two menu panels,
// each drawn in a sprite pass and then a text pass. In the sprite pass the browser first handles
// the mouse: drag and drop, scrolling, section toggles and row presses. It then draws backgrounds,
// bars and icons. The text pass rebuilds the layout and draws the row texts, plus the dragged
// event name beside the cursor. Shared state lives in g_ObjectBrowser: the scroll offset, content
// height, expanded flags, drag flag and press, drop and toggle times. Scroll runs before Layout,
// so it clamps against the content height measured by the previous layout.
EditorObjectSelection g_EditorObjectSelection;
ObjectBrowserState    g_ObjectBrowser;

namespace
{
    // Indices into g_Engine.m_GUI.textures; PictureCell takes cell N from the 32-pixel-wide column
    // starting at N*32.
    const int    kCollapsePicture = 76;   // "WorldGraphCollapseButtons.tga": plus, minus
    const int    kScrollPicture = 77;     // "WorldGraphScrollButtons.tga": up, down
    // PictureCell scales by 9/32, so each 32-pixel cell is drawn as a 9-pixel icon, matching the
    // 9x9 hit boxes in Scroll and TakeMouse.
    const float  kPictureCell = 32.0f;
    // Rows advance 13 but their bars and hit boxes are 11 high, leaving a 2-pixel gap between
    // bars.
    const float  kRowPitch = 13.0f;
    const float  kRowWidth = 310.0f;
    const float  kRowHeight = 11.0f;
    // These waits are compared with differences of GetTimerTime values.
    const double kToggleMs = 250.0;
    const double kPressMs = 250.0;
    const double kWindowClickMs = 800.0;
    const double kDropMessageMs = 2000.0;
    // DropOn keeps only the first 127 characters of the dragged name.
    const size_t kMaxDroppedName = 127;

    // Only entity and trigger rows open the inspector, only event rows start a drag, and only
    // trigger rows accept a drop.
    enum RowKind { kHeader, kEntityRow, kTriggerRow, kInfoRow, kMissionRow, kObjectiveRow, kEventRow, kEmptyRow };

    struct Row
    {
        RowKind     kind;
        // Header and empty rows hold the section; mission and objective rows hold their position
        // in the campaign; event rows hold 0.
        int         index;   // section, entity slot or trigger index
        float       x, y;
        std::string text;
    };

    const char* const kTitles[kObjectBrowserSections] = { "Entities", "Triggers", "Camera Paths", "Spawn Points",
                                                          "Campaign" };
    const char* const kEmptyTexts[kObjectBrowserSections] = {
        "NO ENTITIES PLACED IN WORLD!", "NO GAMEPLAY TRIGGERS IN WORLD!", "NO CAMERA PATHS PLACED IN WORLD!",
        "NO SPAWN POINTS PLACED IN WORLD!", "NO CAMPAIGN .XML FILE LOADED!" };

    // The entity's type as text; "" when the editor cannot tell it.
    const char* TypeName(int slot)
    {
        // With no type callback the type is -1, giving "".
        const int type = g_EditorServices.m_pfnEntityType ? g_EditorServices.m_pfnEntityType(slot) : -1;
        return type >= 0 ? GetTextNameFromEntityEnum(type) : "";
    }

    // snprintf cuts lines longer than kGUITextLength - 1 characters.
    std::string Format(const char* format, int number, const std::string& text)
    {
        char line[kGUITextLength];
        std::snprintf(line, sizeof line, format, number, text.c_str());
        return line;
    }

    // Missions are indented 0, objectives 10 and events 20, and y moves on one pitch per row. For
    // example, one mission with two objectives of one event each gives 4 + 1 + 2 + 2 = 9 rows,
    // moving y by 117. Unlike entity and trigger rows, these texts are always made.
    void CampaignRows(std::vector<Row>& rows, float x, float& y)
    {
        const Campaign& c = g_Campaign;
        char line[kGUITextLength];
        auto add = [&](RowKind kind, int index, float indent, const std::string& text) {
            rows.push_back({ kind, index, x + indent, y, text });
            y += kRowPitch;
        };
        add(kInfoRow, 0, 0, "Name = '" + c.m_Name + "'");
        add(kInfoRow, 0, 0, "Description = '" + c.m_Description + "'");
        std::snprintf(line, sizeof line, "Victory Score = %d", c.m_VictoryScore);
        add(kInfoRow, 0, 0, line);
        std::snprintf(line, sizeof line, "Time Limit = %d", c.m_TimeLimit);
        add(kInfoRow, 0, 0, line);
        for (size_t m = 0; m < c.m_Missions.size(); ++m)
        {
            add(kMissionRow, static_cast<int>(m), 0, Format("Mission #%d (%s)", static_cast<int>(m + 1), c.m_Missions[m].m_Name));
            const std::vector<Objective>& objectives = c.m_Missions[m].m_Objectives;
            for (size_t o = 0; o < objectives.size(); ++o)
            {
                add(kObjectiveRow, static_cast<int>(o), 10, Format("Objective #%d (%s)", static_cast<int>(o + 1), objectives[o].m_Name));
                for (const TriggerDefinition& event : objectives[o].m_Triggers)
                    add(kEventRow, 0, 20, event.m_Name);
            }
        }
    }

    // Rows outside the panel are laid out but never drawn nor hit: their
    // texts are not made (a full entity table is a thousand rows).
    float s_PanelTop = 0.0f;
    // A row counts as shown if any part of it overlaps the panel. With s_PanelTop at 100, a row at
    // y 90 qualifies, since 90 + 11 >= 100.
    bool Shown(float rowY) { return rowY + kRowHeight >= s_PanelTop && rowY <= s_PanelTop + kObjectBrowserHeight; }

    // Sections 2 and 3 and an unloaded campaign add nothing here, so they always fall through to
    // the empty row.
    void SectionRows(std::vector<Row>& rows, int section, float x, float& y)
    {
        const size_t before = rows.size();
        const float left = x + 19;
        if (section == 0)
            for (int slot = 0; slot < kMaxEntities; ++slot)
                if (g_pEntities[slot])
                {
                    rows.push_back({ kEntityRow, slot, left, y,
                                     Shown(y) ? Format("Entity %d (%s)", slot, TypeName(slot)) : std::string() });
                    y += kRowPitch;
                }
        if (section == 1)
            for (int i = 0; i < GetWorldTriggerCount(); ++i)
            {
                rows.push_back({ kTriggerRow, i, left, y,
                                 Shown(y) ? Format("Trigger #%d (%s)", i, GetWorldTrigger(i)->m_Name) : std::string() });
                y += kRowPitch;
            }
        if (section == 4 && g_Campaign.m_bLoaded)
            CampaignRows(rows, left, y);
        // Comparing with the count taken on entry detects a section that added no rows.
        if (rows.size() == before)
        {
            rows.push_back({ kEmptyRow, section, left, y, kEmptyTexts[section] });
            y += kRowPitch;
        }
    }

    // Every section's header and, when expanded, its rows, from the top of
    // the list moved by the scroll offset.
    std::vector<Row> Layout(float x, float y)
    {
        std::vector<Row> rows;
        rows.reserve(64);
        // Shown reads s_PanelTop, so it has to be set before any SectionRows call.
        s_PanelTop = y + 65;
        // scrollOffset is never above 0, so scrolling moves every row up from the panel's top.
        float at = y + 65 + static_cast<float>(g_ObjectBrowser.scrollOffset);
        for (int section = 0; section < kObjectBrowserSections; ++section)
        {
            rows.push_back({ kHeader, section, x + 10, at, kTitles[section] });
            at += 15;
            if (g_ObjectBrowser.expanded[section])
                SectionRows(rows, section, x + 10, at);
            at += 2;
        }
        // Subtracting the scroll offset makes the height independent of scrolling. With all five
        // sections collapsed it is 5 * (15 + 2) = 85.
        g_ObjectBrowser.contentHeight =
            static_cast<int32_t>(at - (y + 65) - static_cast<float>(g_ObjectBrowser.scrollOffset));
        return rows;
    }

    bool Inside(float px, float py, float left, float top, float width, float height)
    {
        return px >= left && px <= left + width && py >= top && py <= top + height;
    }

    bool InPanel(float px, float py, float x, float y) { return Inside(px, py, x + 8, y + 65, 340, kObjectBrowserHeight); }
    // Stricter than Shown: only rows lying wholly inside the panel are drawn or take the mouse.
    bool RowInPanel(const Row& row, float y) { return row.y >= y + 65 && row.y + kRowHeight <= y + 65 + kObjectBrowserHeight; }
    bool OnRow(const Row& row, float px, float py) { return Inside(px, py, row.x, row.y, kRowWidth, kRowHeight); }

    struct Pointer
    {
        float  x, y;
        bool   held;
        double now;
    };

    // With no cursor callback the pointer sits at (0, 0), and with no button callback it is never
    // held.
    Pointer ReadPointer()
    {
        POINT cursor = { 0, 0 };
        if (g_GUIFrameServices.m_pfnGetCursor)
            g_GUIFrameServices.m_pfnGetCursor(&cursor);
        const bool held = g_GUIFrameServices.m_pfnIsLeftButtonHeld && g_GUIFrameServices.m_pfnIsLeftButtonHeld();
        return { static_cast<float>(cursor.x), static_cast<float>(cursor.y), held, GetTimerTime() };
    }

    // Clearing the drag also resets the selection text that a drag copied in.
    void EndDrag()
    {
        g_ObjectBrowser.dragging = 0;
        g_EditorSelectionText = "NONE";
    }

    // Rows of other kinds return without stamping lastDrop, so only a drop that got a reply delays
    // the next press.
    void DropOn(const Row& row, double now)
    {
        if (row.kind == kTriggerRow)
        {
            if (WorldTrigger* trigger = GetWorldTrigger(row.index))
                trigger->m_Name = g_EditorSelectionText.substr(0, kMaxDroppedName);
            ShowScreenMessage("SUCESSFULLY associated gameplay event with trigger!", kDropMessageMs);
            g_Engine.m_XAudio.PlayCue("Editor_PlaceEntity");
        }
        else if (row.kind == kEntityRow || row.kind == kEventRow)
        {
            ShowScreenMessage("Cannot Drag-Drop onto this object type!", kDropMessageMs);
            g_Engine.m_XAudio.PlayCue("RTS_Order_Fail");
        }
        else
            return;
        g_ObjectBrowser.lastDrop = now;
    }

    // A press is ignored during a drag and within 250 of the last drop or press. For example, with
    // a press at 1000, one at 1200 is dropped and one at 1251 is taken. It is also ignored within
    // 800 of lastClickTime.
    void PressOn(CGUI& gui, const Row& row, double now)
    {
        ObjectBrowserState& b = g_ObjectBrowser;
        if (b.dragging || now - b.lastDrop <= kPressMs || now - b.lastPress <= kPressMs ||
            now - lastClickTime <= kWindowClickMs)
            return;
        // The row text becomes the dragged name that DrawTexts draws under the cursor and DropOn
        // copies into a trigger.
        if (row.kind == kEventRow)
        {
            b.dragging = 1;
            g_EditorSelectionText = row.text;
            b.lastPress = now;
            return;
        }
        if (row.kind != kEntityRow && row.kind != kTriggerRow)
            return;
        b.lastPress = now;
        // The inspector's header reads g_EditorObjectSelection through ObjectInspectorHeaderText,
        // so it shows this row from its next draw.
        gui.OpenMenuWindow(MENU_WINDOW_OBJECT_INSPECTOR, -1.0f, -1.0f);
        g_EditorObjectSelection = { row.kind == kEntityRow ? kSelectedEntity : kSelectedTrigger, row.index };
        Sleep(100);
    }

    // While the button is held over the top or bottom arrow, the offset moves by one per frame. It
    // is clamped to [height - contentHeight, 0]; for example, content 50 taller than the panel
    // limits it to [-50, 0]. Short content snaps it back to 0.
    void Scroll(const Pointer& p, float x, float y)
    {
        ObjectBrowserState& b = g_ObjectBrowser;
        b.scrollDirection = 0.0;
        if (p.held && Inside(p.x, p.y, x + 342, y + 65, 9, 9))
            b.scrollDirection = 1.0;
        else if (p.held && Inside(p.x, p.y, x + 342, y + 65 + 316, 9, 9))
            b.scrollDirection = -1.0;
        if (b.contentHeight > kObjectBrowserHeight)
            b.scrollOffset = std::clamp(b.scrollOffset + b.scrollDirection,
                                        static_cast<double>(kObjectBrowserHeight - b.contentHeight), 0.0);
        else
            b.scrollOffset = 0.0;
    }

    void HoverEntity(int slot)
    {
        if (g_EditorServices.m_pfnSetHoveredEntity)
            g_EditorServices.m_pfnSetHoveredEntity(slot);
    }

    // The mouse, once a frame: the hover, the drag and drop, the section
    // boxes and the presses on rows.
    void TakeMouse(CGUI& gui, int window, float x, float y)
    {
        ObjectBrowserState& b = g_ObjectBrowser;
        const Pointer p = ReadPointer();
        const bool topmost = gui.IsTopmostWindow(window);
        if (topmost)
        {
            g_CursorPick.m_Entity = -1;
            g_CursorPick.m_vPoint = D3DXVECTOR3(-99999.0f, -99999.0f, -99999.0f);
            HoverEntity(-1);
        }
        const bool inside = InPanel(p.x, p.y, x, y);
        bool drop = false;
        if (!inside)
            EndDrag();
        else if (!p.held)
        {
            drop = b.wasHeld && b.dragging;
            if (!drop)
                EndDrag();
        }
        // Stored after the drop test, so the test sees the previous frame's button state.
        b.wasHeld = p.held ? 1 : 0;
        Scroll(p, x, y);
        for (const Row& row : Layout(x, y))
        {
            if (!RowInPanel(row, y))
                continue;
            if (row.kind == kHeader)
            {
                // Section boxes toggle whether or not the window is topmost or the cursor is
                // inside the panel. The toggle wait keeps a held button from flipping the section
                // every frame.
                if (p.held && Inside(p.x, p.y, row.x + 2, row.y + 2, 9, 9) && p.now - b.lastToggle >= kToggleMs)
                {
                    b.expanded[row.index] = b.expanded[row.index] ? 0 : 1;
                    b.lastToggle = p.now;
                }
                continue;
            }
            // Entity hover works even under another window, but presses and drops need the topmost
            // window.
            if (!OnRow(row, p.x, p.y) || !inside)
                continue;
            if (row.kind == kEntityRow)
                HoverEntity(row.index);
            if (!topmost)
                continue;
            if (drop)
                DropOn(row, p.now);
            else if (p.held)
                PressOn(gui, row, p.now);
        }
        // Ending the drag after the loop makes one release drop the name once, on every row under
        // the cursor.
        if (drop)
            EndDrag();
    }

    // A missing texture draws nothing.
    void PictureCell(int picture, int cell, float x, float y)
    {
        IDirect3DTexture9* texture = g_Engine.m_GUI.textures[picture];
        if (!texture)
            return;
        const float scale = 9.0f / kPictureCell;
        const RECT source = { cell * 32, 0, cell * 32 + 32, 32 };
        const D3DXVECTOR2 size(scale, scale), at(x, y);
        g_Engine.DrawSprite(&size, texture, &source, nullptr, 0.0f, &at, 0xFFFFFFFF);
    }

    // Mission and objective bars keep one fixed colour; the other bars lighten from grey 60 to 110
    // under the cursor.
    D3DCOLOR BarColour(const Row& row, bool hovered)
    {
        if (row.kind == kMissionRow || row.kind == kObjectiveRow)
            return 0xFF0F500F;
        const int g = hovered ? 110 : 60;
        return D3DCOLOR_ARGB(255, g, g, g);
    }

    // The loop runs one step past the end so the last section also gets its connector. A header at
    // 100 with rows at 115 and 128 draws a line from 111 that is 23 high. A collapsed section
    // leaves lastRowY equal to headerY and gets no line. Connectors and collapse boxes skip the
    // RowInPanel test and rely on the clip instead.
    void DrawRowSprites(const std::vector<Row>& rows, const Pointer& p, float x, float y)
    {
        float headerY = 0.0f, lastRowY = 0.0f;
        for (size_t i = 0; i <= rows.size(); ++i)
        {
            if (i == rows.size() || rows[i].kind == kHeader)
            {
                if (lastRowY > headerY)
                    HUDBox(x + 15, headerY + 11, 1, lastRowY - headerY - 5, 0xFFB4B4B4);   // the connector
                if (i == rows.size())
                    break;
                headerY = lastRowY = rows[i].y;
                PictureCell(kCollapsePicture, g_ObjectBrowser.expanded[rows[i].index] ? 1 : 0, rows[i].x + 2, rows[i].y + 2);
                continue;
            }
            // Empty rows also extend the connector, though they get no bar.
            lastRowY = rows[i].y;
            if (rows[i].kind != kEmptyRow && RowInPanel(rows[i], y))
                HUDBox(rows[i].x, rows[i].y, kRowWidth, kRowHeight,
                       BarColour(rows[i], OnRow(rows[i], p.x, p.y) && InPanel(p.x, p.y, x, y)));
        }
    }

    // Scroll arrows are drawn at the same spots Scroll tests for presses.
    void DrawSprites(float x, float y)
    {
        const Pointer p = ReadPointer();
        HUDBox(x + 8, y + 65, kObjectBrowserWidth, kObjectBrowserHeight, 0xFF282828);
        HUDBox(x + 343, y + 65, 8, kObjectBrowserHeight, 0xFF1E1E1E);
        PictureCell(kScrollPicture, 0, x + 342, y + 65);
        PictureCell(kScrollPicture, 1, x + 342, y + 65 + 316);
        ClipBox clip(x + 8, y + 65, kObjectBrowserWidth, kObjectBrowserHeight);
        // Laid out again after TakeMouse, so toggles and scrolling from this frame show at once.
        DrawRowSprites(Layout(x, y), p, x, y);
    }

    void DrawTexts(CGUI& gui, float x, float y)
    {
        {
            ClipBox clip(x + 8, y + 65, kObjectBrowserWidth, kObjectBrowserHeight);
            for (const Row& row : Layout(x, y))
            {
                if (!RowInPanel(row, y))
                    continue;
                // Header texts start 15 right to clear the collapse icon. Each text gets a black
                // copy one pixel right and below it.
                const float dx = row.kind == kHeader ? 15.0f : 2.0f;
                const D3DCOLOR shadow = row.kind == kHeader ? 0xC8000000 : 0xFF000000;
                const D3DCOLOR colour = row.kind == kHeader ? 0xC8FFFFFF : 0xFFFFFFFF;
                HUDText(gui.textFont, row.x + dx + 1, row.y + (row.kind == kHeader ? 1 : 0), shadow, row.text.c_str());
                HUDText(gui.textFont, row.x + dx, row.y - (row.kind == kHeader ? 0 : 1), colour, row.text.c_str());
            }
        }
        if (!g_ObjectBrowser.dragging)
            return;
        const Pointer p = ReadPointer();
        // The dragged name trails 20 pixels below the cursor.
        HUDText(gui.textFont, p.x + 1, p.y + 21, 0xFF000000, g_EditorSelectionText.c_str());
        HUDText(gui.textFont, p.x, p.y + 20, 0xFFFFFFFF, g_EditorSelectionText.c_str());
    }

    // Adapters matching the MenuPanel callback form; they ignore the CGUI and the second int.
    void BrowserSprites(CGUI&, int window, int, float x, float y) { RenderEditorObjectBrowser(false, window, x, y); }
    void BrowserTexts(CGUI&, int window, int, float x, float y) { RenderEditorObjectBrowser(true, window, x, y); }
    void HeaderSprites(CGUI&, int, int, float x, float y) { DrawObjectInspectorHeader(false, x, y); }
    void HeaderTexts(CGUI&, int, int, float x, float y) { DrawObjectInspectorHeader(true, x, y); }
}

// Mouse handling happens only in the sprite pass, so it runs once per frame only if that pass
// does.
void RenderEditorObjectBrowser(bool textPass, int window, float x, float y)
{
    CGUI& gui = g_Engine.m_GUI;
    if (window < 0 || window >= kMaxGUIWindows)
        return;
    if (textPass)
    {
        DrawTexts(gui, x, y);
        return;
    }
    TakeMouse(gui, window, x, y);
    DrawSprites(x, y);
}

// Returns "" when nothing is selected, or when the selected entity slot is empty or the trigger
// index is past the current count.
std::string ObjectInspectorHeaderText()
{
    const EditorObjectSelection s = g_EditorObjectSelection;
    char line[kGUITextLength] = "";
    if (s.index < 0)
        return line;
    if (s.kind == kSelectedEntity && s.index < kMaxEntities && g_pEntities[s.index])
        std::snprintf(line, sizeof line, "Entity (%s) Index %d", TypeName(s.index),
                      s.index);
    else if (s.kind == kSelectedTrigger && s.index < GetWorldTriggerCount())
        std::snprintf(line, sizeof line, "Trigger (%s) Index %d", GetWorldTrigger(s.index)->m_Name.c_str(), s.index);
    return line;
}

// The sprite pass draws only the backing box; the text pass draws the line with a one-pixel
// shadow, or nothing when it is empty.
void DrawObjectInspectorHeader(bool textPass, float x, float y)
{
    if (!textPass)
    {
        HUDBox(x + 6, y + 25, 243, 224, 0xFF282828);
        return;
    }
    const std::string line = ObjectInspectorHeaderText();
    if (line.empty())
        return;
    CD3DFont* font = g_Engine.m_GUI.smallBoldFont;
    HUDText(font, x + 7, y + 26, 0xFF000000, line.c_str());
    HUDText(font, x + 6, y + 25, 0xFFFFFFFF, line.c_str());
}

const MenuPanel kObjectBrowserPanels[] = {
    { 65, nullptr, &BrowserSprites, &BrowserTexts },
    { 75, nullptr, &HeaderSprites, &HeaderTexts },
};
// Has to match the number of entries in kObjectBrowserPanels.
const int kObjectBrowserPanelCount = 2;
