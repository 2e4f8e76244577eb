// Building and unit labels, and the hand-off of the controlled unit's HUD.
#include "ui/WorldLabels.h"

#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/GameHUDServices.h"
#include "ui/HUDDrawing.h"
#include "ui/Scoreboard.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Also the last index of kAIStateNames, which has seven entries (0 to 6), so AIStateName
    // bounds its lookup against it.
    const int32_t kAIStateDead = 6;
    const int32_t kClassHuman = 2;
    const int32_t kItemEmptyHand = 10;
    // Weapon items are 11 through 19: 11 plus 9 rows, upper bound excluded. Item 19 is looked up
    // and item 20 is rejected.
    const int32_t kFirstWeaponItem = 11;
    const int32_t kWeaponRows = 9;
    // The building types that BuildBuildingLabel labels. Any other type gets no label, so
    // DrawBuildingLabel draws nothing for it.
    const int32_t kBuildingControlPoint = 3;
    const int32_t kBuildingPillbox = 41;
    const int32_t kBuildingWarehouse = 52;
    const int32_t kModeBankHeist = 1;
    const int32_t kModeGangWar = 2;
    // The share is signed: positive is Legion and negative is Rebel. Anything strictly between
    // -0.001 and 0.001 reads as Neutral. For example, 0.25 gives "25.0% Legion", -0.25 gives
    // "25.0% Rebel" and 0.0005 gives "Neutral".
    const float   kShareBound = 0.001f;
    const D3DCOLOR kFrameColour = 0xEBFFFFFF;
    const D3DCOLOR kOwnFill = 0xB42A2A2A;
    const D3DCOLOR kOtherFill = 0xB4000000;
    const D3DCOLOR kTextShadow = 0xEB000000;

    // Indexed by the AI state value, so the order must match the state numbering, with "*DEAD*" at
    // kAIStateDead.
    const char* const kAIStateNames[] = { "Idle", "Taking Cover", "Moving", "Running", "Attacking", "Loitering",
                                          "*DEAD*" };

    const char* AIStateName(int32_t state)
    {
        // Negative states and states above 6 print "_UNKNOWN_" instead of reading past the table.
        return state >= 0 && state <= kAIStateDead ? kAIStateNames[state] : "_UNKNOWN_";
    }

    // "%s's" with the owner's name, or the owner word.
    void OwnerText(const UnitLabelSource& unit, char* out, size_t size)
    {
        // Online, the owner comes from the scoreboard row of the unit's owner slot. Offline, it
        // comes from the local player's name.
        if (g_GameHUDServices.m_pfnIsConnected())
        {
            ScoreboardRow row = {};
            // The slot is bounds-checked before the row lookup. A slot out of range or a failed
            // lookup falls through to the mode word.
            if (unit.ownerSlot < kScoreboardSlots && g_GameHUDServices.m_pfnGetPlayerRow(unit.ownerSlot, &row))
            {
                // Terminates the copied name even when the row filled its whole buffer.
                row.name[kHUDNameLength - 1] = '\0';
                snprintf(out, size, "%s's", row.name);
            }
            else
            {
                const int32_t mode = g_GameHUDServices.m_pfnGameMode();
                // Unowned rows read "TEAM" in the two team modes and "UNKNOWN" in any other mode.
                snprintf(out, size, "%s", mode == kModeBankHeist || mode == kModeGangWar ? "TEAM" : "UNKNOWN");
            }
            return;
        }
        if (IsAlliedTeam(unit.ownerSlot))
        {
            const char* name = g_GameHUDServices.m_pfnLocalName();
            // %.31s caps the local name at 31 characters, and a null name yields just "'s".
            snprintf(out, size, "%.31s's", name ? name : "");
        }
        else
            snprintf(out, size, "CPU");
    }

    // The weapon of a human's item: its row's name and ammunition flag;
    // false for an item that is no weapon row.
    bool WeaponOfItem(int32_t item, const char** name, bool* usesAmmo)
    {
        // The range is checked before the row table is queried. A row that reports no name also
        // counts as no weapon.
        if (item < kFirstWeaponItem || item >= kFirstWeaponItem + kWeaponRows)
            return false;
        return g_GameHUDServices.m_pfnWeaponRow(item, name, usesAmmo) && *name;
    }

    // Writes the own-team label: owner and name, then AI state, then either a respawn countdown or
    // hit points followed by the weapon details for humans.
    void BuildOwnLabel(const UnitLabelSource& unit, const char* name, double nowMs, UnitLabel* out)
    {
        char owner[64];
        OwnerText(unit, owner, sizeof(owner));
        const char* state = AIStateName(unit.aiState);
        const size_t size = sizeof(out->text);
        if (unit.aiState == kAIStateDead)
        {
            // Whole seconds are truncated. Died at 100000 ms, now 106500 ms: 15000 - 6500 = 8500,
            // so "Respawns in 8s". Past 15 s it stays at 0.
            const double left = kUnitRespawnLabelMs - (nowMs - unit.diedMs);
            const int seconds = left > 0.0 ? static_cast<int>(left / 1000.0) : 0;
            snprintf(out->text, size, "%s %s\n%s\nRespawns in %ds", owner, name, state, seconds);
            return;
        }
        const char* weapon = nullptr;
        bool usesAmmo = false;
        // Non-humans, and humans holding an item with no weapon row, show hit points only. An
        // empty hand adds "UNARMED".
        if (unit.unitClass != kClassHuman)
            snprintf(out->text, size, "%s %s\n%s\nHP:%d", owner, name, state, unit.hitPoints);
        else if (unit.item == kItemEmptyHand)
            snprintf(out->text, size, "%s %s\n%s\nHP:%d\nUNARMED", owner, name, state, unit.hitPoints);
        else if (!WeaponOfItem(unit.item, &weapon, &usesAmmo))
            snprintf(out->text, size, "%s %s\n%s\nHP:%d", owner, name, state, unit.hitPoints);
        else if (usesAmmo)
        {
            char ammo[48];
            // "NONE!" replaces "clip / spare" when their sum is zero or less.
            if (unit.clip + unit.spare > 0)
                snprintf(ammo, sizeof(ammo), "%d / %d", unit.clip, unit.spare);
            else
                snprintf(ammo, sizeof(ammo), "NONE!");
            // %.63s caps the weapon name so the ammunition line always fits after it.
            snprintf(out->text, size, "%s %s\n%s\nHP:%d\n%.63s\nAmmo: %s", owner, name, state, unit.hitPoints, weapon,
                     ammo);
        }
        else
            snprintf(out->text, size, "%s %s\n%s\nHP:%d\n%.63s", owner, name, state, unit.hitPoints, weapon);
    }

    // A per-call snapshot that RenderWorldLabels builds once and hands to each draw helper. Both
    // passes therefore place things from the same cursor and screen metrics.
    struct LabelScene
    {
        CGUI&     gui;
        HUDScreen screen;
        POINT     cursor;
        bool      controlled;
        bool      unitWanted;
    };

    // Draws four 4-pixel bars around a fill, starting 20 pixels below the anchor. For tw=100 and
    // th=40, the frame spans x-4 to x+106 and y+20 to y+70. Text drawn at +25/+26 lands inside it.
    void DrawOwnFrame(float x, float y, int tw, int th)
    {
        const float w = static_cast<float>(tw), h = static_cast<float>(th);
        HUDBox(x - 4.0f, y + 20.0f, 4.0f, h + 10.0f, kFrameColour);
        HUDBox(x + w + 2.0f, y + 20.0f, 4.0f, h + 10.0f, kFrameColour);
        HUDBox(x - 4.0f, y + 20.0f, w + 10.0f, 4.0f, kFrameColour);
        HUDBox(x - 4.0f, y + h + 26.0f, w + 10.0f, 4.0f, kFrameColour);
        HUDBox(x - 2.0f, y + 22.0f, w + 6.0f, h + 6.0f, kOwnFill);
    }

    // Needs a building slot under the cursor, its label data, a labelled type, and a position in
    // front of the camera. The text is centred on the projected x.
    void DrawBuildingLabel(const LabelScene& scene, int pass)
    {
        const int32_t slot = g_GameHUDServices.m_pfnBuildingUnderCursor();
        BuildingLabelSource building = {};
        if (slot < 0 || !g_GameHUDServices.m_pfnGetBuildingLabel(slot, &building))
            return;
        char text[96];
        if (!BuildBuildingLabel(building.type, building.share, text, sizeof(text)) ||
            !g_GameHUDServices.m_pfnInFrontOfCamera(building.position))
            return;
        D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
        g_GameHUDServices.m_pfnProject(building.position, &point);
        int tw = 0, th = 0;
        HUDMeasure(scene.gui.labelFont, text, &tw, &th);
        const float x0 = point.x - static_cast<float>(tw) * 0.5f;
        // Pass 0 draws the frame and pass 1 the text. Each pass recomputes x0 from the same
        // projection, so the two line up.
        if (pass == 0)
            DrawOwnFrame(x0, point.y, tw, th);
        else
        {
            // The shadow goes one pixel down and right of the text.
            HUDText(scene.gui.labelFont, x0 + 2.0f, point.y + 26.0f, kTextShadow, text);
            HUDText(scene.gui.labelFont, x0 + 1.0f, point.y + 25.0f, kFrameColour, text);
        }
    }

    // The unit's own HUD runs in both passes. Pass 0 adds the gang HUD and scoreboard. Pass 1 adds
    // the XP/rank line, the shop overlay and the scoreboard.
    void DrawControlledUnitHUD(const LabelScene& scene, int pass)
    {
        g_GameHUDServices.m_pfnRenderControlledUnitHUD(static_cast<uint8_t>(pass));
        if (pass == 0)
        {
            g_GameHUDServices.m_pfnRenderGangHUD(0);
            RenderScoreboard(0, 0);
            return;
        }
        const int32_t xp = g_GameHUDServices.m_pfnLocalXP();
        const char* rank = g_GameHUDServices.m_pfnRankName(xp);
        char text[64];
        snprintf(text, sizeof(text), "%d XP ( %.16s )", xp, rank ? rank : "");
        int tw = 0, th = 0;
        HUDMeasure(scene.gui.hudFont, text, &tw, &th);
        // Centred horizontally using integer half-width, and raised 65 scaled units above the
        // bottom edge.
        const float x = static_cast<float>(scene.screen.W / 2) - static_cast<float>(tw) / 2.0f;
        const float y = static_cast<float>(scene.screen.H) - 65.0f * scene.screen.s;
        HUDText(scene.gui.hudFont, x + 2.0f, y + 2.0f, 0x80000000, text);
        HUDText(scene.gui.hudFont, x, y, 0xFFFFFFFF, text);
        g_GameHUDServices.m_pfnRenderShopOverlay();
        RenderScoreboard(1, 0);
    }

    // Works for a drag in any direction by taking the smaller corner and the absolute extents.
    // Start (200,150) with cursor (120,180) gives left 120, top 150, width 80, height 30.
    void DrawSelectionRectangle(const LabelScene& scene)
    {
        const float x0 = scene.gui.selectStartScreen.x, y0 = scene.gui.selectStartScreen.y;
        const float x1 = static_cast<float>(scene.cursor.x), y1 = static_cast<float>(scene.cursor.y);
        const float left = x0 < x1 ? x0 : x1, top = y0 < y1 ? y0 : y1;
        const float width = x0 < x1 ? x1 - x0 : x0 - x1, height = y0 < y1 ? y1 - y0 : y0 - y1;
        HUDBox(left, top, width, height, 0x80000000);
        HUDBox(left, top, width, 1.0f, 0xFFFFFFFF);
        HUDBox(left, top + height, width, 1.0f, 0xFFFFFFFF);
        HUDBox(left, top, 1.0f, height, 0xFFFFFFFF);
        HUDBox(left + width, top, 1.0f, height, 0xFFFFFFFF);
    }

    // Other kinds get a plain frame and fill. Own units get the own frame, an avatar while online,
    // and a rule for living humans.
    void DrawUnitLabelBackground(const LabelScene& scene, const UnitLabelSource& unit, const UnitLabel& label)
    {
        const float cx = static_cast<float>(scene.cursor.x), cy = static_cast<float>(scene.cursor.y);
        int tw = 0, th = 0;
        HUDMeasure(scene.gui.labelFont, label.text, &tw, &th);
        if (label.kind != UNIT_LABEL_OWN)
        {
            HUDBox(cx - 4.0f, cy + 20.0f, static_cast<float>(tw) + 10.0f, static_cast<float>(th) + 10.0f, kFrameColour);
            HUDBox(cx - 2.0f, cy + 22.0f, static_cast<float>(tw) + 6.0f, static_cast<float>(th) + 6.0f, kOtherFill);
            return;
        }
        DrawOwnFrame(cx, cy, tw, th);
        if (g_GameHUDServices.m_pfnIsConnected())
        {
            // The avatar slot is preferred, with the owner slot as the fallback.
            const int32_t slot = unit.avatarSlot >= 0 ? unit.avatarSlot : unit.ownerSlot;
            if (slot < kScoreboardSlots)
            {
                // Centres a 36-pixel avatar box on the label's half width, sitting above the
                // frame.
                const float half = static_cast<float>(tw / 2);
                HUDBox(cx + half - 17.0f, cy - 15.0f, 36.0f, 36.0f, kFrameColour);
                D3DXVECTOR2 size(0.0f, 0.0f);
                IDirect3DTexture9* avatar = g_GameHUDServices.m_pfnPlayerAvatar(slot, &size);
                if (avatar && size.x > 0.0f && size.y > 0.0f)
                    HUDPicture(avatar, cx + half - 15.0f, cy - 13.0f, 32.0f / size.x, 32.0f / size.y, 0xFFFFFFFF);
            }
        }
        if (unit.unitClass == kClassHuman && unit.aiState != kAIStateDead)
        {
            int hw = 0, hh = 0;
            // The height of a three-line sample puts the rule under the third text line. For a
            // living human, that is the hit-point line, above the weapon line.
            HUDMeasure(scene.gui.labelFont, "1\n2s\n3", &hw, &hh);
            HUDBox(cx, cy + static_cast<float>(hh) + 25.0f, static_cast<float>(tw) + 2.0f, 1.0f, 0xB4FFFFFF);
        }
    }

    void DrawUnitLabel(const LabelScene& scene, int pass)
    {
        // unitWanted is decided once in RenderWorldLabels: no controlled unit, no drag, scoreboard
        // or radial menu, and a unit under the cursor.
        if (scene.unitWanted)
        {
            UnitLabelSource unit = {};
            if (g_GameHUDServices.m_pfnGetUnitLabel(g_GameHUDServices.m_pfnUnitUnderCursor(), &unit))
            {
                UnitLabel label = {};
                // The label is rebuilt in each pass from the current timer, so the respawn
                // countdown stays current.
                BuildUnitLabel(unit, GetTimerTime(), &label);
                if (pass == 0)
                    DrawUnitLabelBackground(scene, unit, label);
                else
                {
                    const float cx = static_cast<float>(scene.cursor.x), cy = static_cast<float>(scene.cursor.y);
                    HUDText(scene.gui.labelFont, cx, cy + 25.0f, kTextShadow, label.text);
                    HUDText(scene.gui.labelFont, cx + 1.0f, cy + 26.0f, label.colour, label.text);
                }
            }
        }
        // The shop overlay is drawn in the text pass even when no unit label is.
        if (pass == 1)
            g_GameHUDServices.m_pfnRenderShopOverlay();
    }
}

bool IsAlliedTeam(int team)
{
    if (!g_GameHUDServices.m_pfnIsConnected())
        return true;
    if (team == g_GameHUDServices.m_pfnLocalSlot())
        return true;
    const int32_t mode = g_GameHUDServices.m_pfnGameMode();
    return mode == kModeBankHeist || mode == kModeGangWar;
}

// The %.*s precision reads at most kHUDNameLength-1 characters, so the source name needs no
// terminator within its buffer.
void BuildUnitLabel(const UnitLabelSource& source, double nowMs, UnitLabel* out)
{
    char name[kHUDNameLength];
    snprintf(name, sizeof(name), "%.*s", kHUDNameLength - 1, source.name);
    const bool dead = source.aiState == kAIStateDead;
    const size_t size = sizeof(out->text);
    // The kind is chosen in order: no team means unowned, a team other than the local one means
    // enemy, and anything else is own. Dead unowned and enemy units add the "*DEAD*" line.
    if (source.team == kNoTeam)
    {
        out->kind = UNIT_LABEL_UNOWNED;
        out->colour = kFrameColour;
        if (dead)
            snprintf(out->text, size, "%s\n%s", name, AIStateName(source.aiState));
        else
            snprintf(out->text, size, "%s", name);
        return;
    }
    if (source.team != g_GameHUDServices.m_pfnLocalTeam())
    {
        out->kind = UNIT_LABEL_ENEMY;
        out->colour = 0xEBFF0000;
        if (dead)
            snprintf(out->text, size, "Enemy %s\n%s", name, AIStateName(source.aiState));
        else
            snprintf(out->text, size, "Enemy %s", name);
        return;
    }
    out->kind = UNIT_LABEL_OWN;
    out->colour = kFrameColour;
    BuildOwnLabel(source, name, nowMs, out);
}

bool BuildBuildingLabel(int32_t type, float share, char* out, size_t size)
{
    char owner[48];
    if (share >= kShareBound)
        snprintf(owner, sizeof(owner), "%0.1f%% Legion", share * 100.0f);
    else if (share <= -kShareBound)
        snprintf(owner, sizeof(owner), "%0.1f%% Rebel", -share * 100.0f);
    else
        snprintf(owner, sizeof(owner), "Neutral");
    // Warehouses ignore the share and always show the same text.
    if (type == kBuildingControlPoint)
        snprintf(out, size, "Control Point: %s", owner);
    else if (type == kBuildingPillbox)
        snprintf(out, size, "Pillbox: %s", owner);
    else if (type == kBuildingWarehouse)
        snprintf(out, size, "Warehouse: Contains Resource X");
    else
        return false;
    return true;
}

void RenderWorldLabels(CGameEngine* engine, int pass)
{
    CGUI& gui = engine->m_GUI;
    const bool controlled = g_GameHUDServices.m_pfnHasControlledUnit();
    // Stops at once for the start/end screen, a menu screen, the war-room view, an open window, or
    // a controlled unit's cinematic view.
    if (g_GameHUDServices.m_pfnIsGameScreen() || gui.menuScreen || g_GameHUDServices.m_pfnIsWarRoomView() ||
        gui.openCount > 0 || (controlled && g_GameHUDServices.m_pfnIsCinematic()))
        return;
    LabelScene scene = { gui, GetHUDScreen(), { 0, 0 }, controlled, false };
    g_GUIFrameServices.m_pfnGetCursor(&scene.cursor);
    const bool radialOpen = g_GameHUDServices.m_pfnIsRadialMenuOpen();
    // Building and unit labels are only drawn when no drag selection, scoreboard or radial menu is
    // active.
    const bool quiet = !gui.selecting && !g_bShowScoreboard && !radialOpen;
    scene.unitWanted = quiet && !controlled && g_GameHUDServices.m_pfnUnitUnderCursor() >= 0;
    // Spectators get no building label.
    if (quiet && !g_GameHUDServices.m_pfnIsSpectating())
        DrawBuildingLabel(scene, pass);
    g_GameHUDServices.m_pfnUpdateRadialMenu(static_cast<uint8_t>(pass));
    // While spectating, the spectator HUD replaces everything after this, including the final
    // scoreboard call.
    if (g_GameHUDServices.m_pfnIsSpectating())
    {
        g_GameHUDServices.m_pfnDrawSpectatorHud(static_cast<uint8_t>(pass));
        return;
    }
    if (controlled)
        DrawControlledUnitHUD(scene, pass);
    if (pass == 0)
    {
        // Taking control of a unit clears an in-progress drag, so the drag does not resume once
        // control ends.
        if (!controlled && gui.selecting)
            DrawSelectionRectangle(scene);
        else if (controlled)
            gui.selecting = 0;
        g_GameHUDServices.m_pfnRenderGangHUD(1);
    }
    DrawUnitLabel(scene, pass);
    // Runs in both passes so the scoreboard gets its frame pass and its text pass.
    RenderScoreboard(static_cast<uint8_t>(pass), 0);
}
