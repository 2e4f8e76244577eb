/*
 * Turns a fixed table of picture files into the GUI's texture slots, and creates and deletes the
 * GUI's fonts. The table's index is the slot number, so LoadSlot looks up a path and a mip flag by
 * slot and hands them to the engine's package loader, which writes straight into gui.textures. The
 * two environment pictures and the rest are loaded by separate calls that split the same table at
 * kEnvironmentPictures. Fonts are created one by one with sizes from ComputeGUIFontSizes and
 * deleted through FontSlots, which names the same nine pointers. FindGUIPictureSlot searches the
 * same table by bare file name.
 */
#include "ui/GUIResources.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/GUI.h"

#include <algorithm>
#include <cstring>

namespace
{
    const D3DCOLOR kColourKey = 0xFFFF00FF;   // opaque magenta becomes clear
    // These are the level counts passed to the loader: an entry flagged mipChain gets kFullChain
    // and every other entry gets a single level.
    const UINT     kOneLevel = 1;
    const UINT     kFullChain = 0;

// Adjacent string literals join, so GUI_DIR "Cursor.tga" becomes one path; the macro is undefined
// right after the table.
#define GUI_DIR "data\\textures\\gui\\"
    // Entry order is slot order, so adding, removing or moving an entry changes the slot of every
    // later picture, including kBlankOverlaySlot and slots that other code indexes directly, such
    // as kGUITextureCursor. The four reference.bmp rows fill four separate slots with the same
    // file.
    const GUIPictureFile kPictures[] = {
        { "data\\textures\\environment\\sun_highres.tga", false },
        { "data\\textures\\environment\\lightflare.tga", false },
        { GUI_DIR "windowreskin1.tga", false },
        { GUI_DIR "gangSelect_Black.tga", false }, { GUI_DIR "gangSelect_Italian.tga", false },
        { GUI_DIR "gangSelect_Latino.tga", false },
        { GUI_DIR "blankoverlay.bmp", false }, { GUI_DIR "minimapfov.tga", false }, { GUI_DIR "Cursor.tga", false },
        { GUI_DIR "Crosshair1.tga", false }, { GUI_DIR "Crosshair2.tga", false }, { GUI_DIR "Crosshair3.tga", false },
        { GUI_DIR "Crosshair4.tga", false }, { GUI_DIR "Crosshair5.tga", false },
        { GUI_DIR "viewfinderoverlay.tga", false }, { GUI_DIR "viewfinderhud.tga", false },
        { GUI_DIR "welcomeimage.tga", false }, { GUI_DIR "team1_buttonNeutral.tga", false },
        { GUI_DIR "team2_buttonNeutral.tga", false }, { GUI_DIR "spectate_buttonNeutral[256x64].tga", false },
        { GUI_DIR "team_autoAssignOverlay[371x202].tga", false }, { GUI_DIR "victory_image.tga", false },
        { GUI_DIR "defeat_image.tga", false }, { GUI_DIR "gameOver_Newspaper.tga", false },
        { GUI_DIR "OculusVR_Logo.tga", false },
        { GUI_DIR "damageoverlay1.tga", false }, { GUI_DIR "damageoverlay2.tga", false },
        { GUI_DIR "damageoverlay3.tga", false }, { GUI_DIR "damageoverlay4.tga", false },
        { "data\\textures\\reference.bmp", false }, { "data\\textures\\reference.bmp", false },
        { "data\\textures\\reference.bmp", false }, { "data\\textures\\reference.bmp", false },
        { GUI_DIR "spectatorlogo.tga", false }, { GUI_DIR "speechbubble.tga", false },
        { GUI_DIR "panicmarker.tga", false }, { "data\\textures\\lod1\\SpectatorFlare.tga", false },
        { GUI_DIR "UnitMarker.tga", true }, { GUI_DIR "UnitMarkerDead.tga", true },
        { GUI_DIR "UnitMarkerRPG.tga", true }, { GUI_DIR "UnitMarkerGrenade.tga", true },
        { GUI_DIR "UnitMarkerLandmine.tga", true }, { GUI_DIR "controlPoint_neutral_blank.tga", true },
        { GUI_DIR "UnitMarkerTeam.tga", true }, { GUI_DIR "UnitMarkerMedicKit.tga", true },
        { GUI_DIR "WorldSpaceArrow.tga", false }, { GUI_DIR "Warning.tga", false },
        { GUI_DIR "Folder_Back_Button.tga", false }, { GUI_DIR "OpenFile_ScrollBar.tga", false },
        { GUI_DIR "FileIcon.tga", false }, { GUI_DIR "FolderIcon.tga", false },
        { GUI_DIR "WhoIsOnlineScrollBar.tga", false }, { GUI_DIR "Loading_News.tga", false },
        { GUI_DIR "GlobalLobbyChatBackground.tga", false }, { GUI_DIR "X360_Controller.tga", false },
        { GUI_DIR "TextBackgroundGradient.tga", false }, { GUI_DIR "TimeOfDayBackground.tga", false },
        { GUI_DIR "MinimapBackground_256.tga", false }, { GUI_DIR "MinimapBackground_1024.tga", false },
        { GUI_DIR "mainMenu_buttons_atlas.tga", false }, { GUI_DIR "SkarnholdLogo.tga", false },
        { GUI_DIR "SkarnholdLogo_Bullet.tga", false },
        { GUI_DIR "RTS_HUD_HomeIcon.png", false }, { GUI_DIR "RTS_HUD_UnitCreation.png", false },
        { GUI_DIR "RTS_HUD_OrderOverview.png", false }, { GUI_DIR "RTS_HUD_ZoomIn.png", false },
        { GUI_DIR "RTS_HUD_ZoomOut.png", false },
        { GUI_DIR "XP_Increase_Icon.tga", false }, { GUI_DIR "BloodSplatterScreen.tga", false },
        { GUI_DIR "Spectator_Border.tga", false }, { GUI_DIR "GangSymbols.tga", false },
        { GUI_DIR "WelcomeMenu_Play.tga", false }, { GUI_DIR "TargetIcon.tga", false },
        { GUI_DIR "CommandPointFlags.tga", false }, { GUI_DIR "WeatherIcons.tga", false },
        { GUI_DIR "TeamFlagIcons.tga", false }, { GUI_DIR "WorldGraphCollapseButtons.tga", false },
        { GUI_DIR "WorldGraphScrollButtons.tga", false }, { GUI_DIR "notifBox[523x142].tga", false },
        { GUI_DIR "globalXP_main[564x54].tga", false }, { GUI_DIR "globalXP_main_full[564x54].tga", false },
        { GUI_DIR "achievements_eagleCenter[410x205].tga", false },
        { GUI_DIR "achievements_levelUpCenter[410x205].tga", false },
        { GUI_DIR "messageBox_bottomBorder[1x29].tga", false },
        { GUI_DIR "messageBox_bottomLeftCorner[30x24].tga", false },
        { GUI_DIR "messageBox_bottomRightCorner[30x24].tga", false },
        { GUI_DIR "messageBox_center[1x1].tga", false }, { GUI_DIR "messageBox_leftBorder[30x1].tga", false },
        { GUI_DIR "messageBox_rightBorder[30x1].tga", false }, { GUI_DIR "messageBox_topBorder[1x29].tga", false },
        { GUI_DIR "messageBox_topLeftCorner[30x24].tga", false },
        { GUI_DIR "messageBox_topRightCorner[30x24].tga", false },
        { GUI_DIR "messageBox_xButton[21x21].tga", false },
        { GUI_DIR "preview_Vigilante.tga", false }, { GUI_DIR "preview_BankHeist.tga", false },
        { GUI_DIR "preview_GangWar.tga", false }, { GUI_DIR "preview_OnlineOpenCity.tga", false },
        { GUI_DIR "hud_ResourceDisplay.tga", false }, { GUI_DIR "hud_Resource_Icons.tga", false },
        { GUI_DIR "hud_Compass_NESW.tga", false }, { GUI_DIR "hud_Compass_Display.tga", false },
        { GUI_DIR "EditorFullscreenToggle.tga", false }, { GUI_DIR "EditorWireframeToggle.tga", false },
        { GUI_DIR "EditorWorldIcons.tga", false }, { GUI_DIR "EditorViewHelp.tga", false },
        { GUI_DIR "EditorViewGrid.tga", false }, { GUI_DIR "EditorViewSky.tga", false },
        { GUI_DIR "EditorSaveWorldCamera.tga", false }, { GUI_DIR "EditorFavoriteWorldCamera.tga", false },
        { GUI_DIR "Default_Avatar.tga", false }, { GUI_DIR "Heartbeat_EKG.tga", false },
        { GUI_DIR "Heartbeat_EKG_Background.tga", false }, { GUI_DIR "button_TakeControlOfVigilante.tga", false },
        { GUI_DIR "button_TakeControlOfVigilante_over.tga", false }, { GUI_DIR "CharacterHeads.tga", false },
        { GUI_DIR "spawnMenu_buttons_atlas.tga", false }, { GUI_DIR "spawnMenu_background.tga", false },
        { GUI_DIR "Steam_Statistics.tga", false }, { GUI_DIR "selectionSpinner.tga", false },
        { GUI_DIR "Early_Access_Intro_Texture.tga", false },
    };
#undef GUI_DIR
    const int kPictureCount = static_cast<int>(sizeof(kPictures) / sizeof(kPictures[0]));
    // Fails the build when the table's length differs from kGUILoadedTextures.
    static_assert(sizeof(kPictures) / sizeof(kPictures[0]) == kGUILoadedTextures, "one slot a picture");

    // This is the index of blankoverlay.bmp in the table, counting from 0; it must move whenever
    // that entry moves.
    const int kBlankOverlaySlot = 6;
    // Slots 0 and 1, the sun and the flare, are loaded on their own, and LoadGUITextures starts
    // after them.
    const int kEnvironmentPictures = 2;

    // Only the blank overlay is released before it is reloaded, so loading that slot twice does
    // not leave its old texture behind. For any other slot the loader writes over the pointer as
    // it stands.
    void LoadSlot(CGUI& gui, int slot)
    {
        if (slot == kBlankOverlaySlot && gui.textures[slot])
        {
            gui.textures[slot]->Release();
            gui.textures[slot] = nullptr;
        }
        g_Engine.m_Package.LoadTexture(kPictures[slot].path, &gui.textures[slot],
                                       kPictures[slot].mipChain ? kFullChain : kOneLevel, D3DPOOL_MANAGED,
                                       kColourKey);
    }

    // Returns the address of the font pointer at index 0..kGUIFontCount-1. The list names the same
    // nine fonts that CreateGUIFonts makes, so DeleteGUIFonts can walk them by number.
    CD3DFont** FontSlots(CGUI& gui, int index)
    {
        CD3DFont** slots[kGUIFontCount] = { &gui.textFont, &gui.titleFont, &gui.impactFont, &gui.messageFont,
                                            &gui.smallBoldFont, &gui.verdana11Font, &gui.italicFont, &gui.hudFont,
                                            &gui.labelFont };
        return slots[index];
    }
}

// At 1280 wide, s = 0.667, so Impact int(16.0) = 16 is raised to 18, HUD is int(15.3) = 15 and
// label is int(10.0) = 10. With the headset flag, s = 0.433, giving 18, 9 and int(6.5) = 6 raised
// to 8. At 3840 wide, s = 2, giving 48, 46 and 30 cut to 15.
GUIFontSizes ComputeGUIFontSizes(int screenWidth, bool headsetVariable)
{
    float s = static_cast<float>(screenWidth) / 1920.0f;
    if (headsetVariable)
        s *= 0.65f;
    GUIFontSizes sizes;
    sizes.impact = std::max(static_cast<int>(24.0f * s), 18);
    sizes.hud = static_cast<int>(23.0f * s);
    sizes.label = std::clamp(static_cast<int>(15.0f * s), 8, 15);
    return sizes;
}

// Writes the table length through count, which must not be null, and returns the table itself;
// slot n is entry n.
const GUIPictureFile* GUIPictureFiles(int* count)
{
    *count = kPictureCount;
    return kPictures;
}

void LoadGUIEnvironmentPictures(CGUI& gui)
{
    for (int slot = 0; slot < kEnvironmentPictures; ++slot)
        LoadSlot(gui, slot);
}

// Loads slots from kEnvironmentPictures to the end, in table order. LoadSlot returns nothing, so
// one file that fails to load does not stop the rest.
void LoadGUITextures(CGUI& gui)
{
    for (int slot = kEnvironmentPictures; slot < kPictureCount; ++slot)
        LoadSlot(gui, slot);
}

void CreateGUIFonts(CGUI& gui)
{
    CDirect3D& d3d = g_Engine.m_D3D;
    // The width is read only here, so the three scaled fonts keep their sizes until they are
    // created again.
    const GUIFontSizes sizes = ComputeGUIFontSizes(GetCurrentDisplayMode().width, gv_use_oculus_vr >= 1.0f);
    // The console font belongs to the engine's D3D object rather than to the GUI, but it is
    // created and deleted alongside the GUI's fonts.
    d3d.CreateFont(&d3d.m_pFont, "Arial", 8, 0);
    d3d.CreateFont(&gui.textFont, "Verdana", 7, kFontBold);
    d3d.CreateFont(&gui.titleFont, "Arial", 7, 0);
    d3d.CreateFont(&gui.impactFont, "Impact", sizes.impact, 0);
    d3d.CreateFont(&gui.messageFont, "Century Gothic", 16, kFontBold);
    d3d.CreateFont(&gui.italicFont, "Palatino Linotype", 12, kFontItalic);
    d3d.CreateFont(&gui.smallBoldFont, "Arial", 9, kFontBold);
    d3d.CreateFont(&gui.verdana11Font, "Verdana", 11, kFontBold);
    d3d.CreateFont(&gui.hudFont, "Arial", sizes.hud, kFontBold);
    d3d.CreateFont(&gui.labelFont, "Century Gothic", sizes.label, kFontBold);
}

// Deletes the console font first, then each of the nine GUI fonts through the address of its
// pointer.
void DeleteGUIFonts(CGUI& gui)
{
    DeleteFont(&g_Engine.m_D3D.m_pFont);
    for (int font = 0; font < kGUIFontCount; ++font)
        DeleteFont(FontSlots(gui, font));
}

// Compares only the part of each path after its last backslash, case-sensitively, and returns the
// first match. For example, "Cursor.tga" gives 8, and "reference.bmp" gives 29, the first of its
// four slots. A null name skips the loop and gives -1.
int FindGUIPictureSlot(const char* fileName)
{
    int count = 0;
    const GUIPictureFile* files = GUIPictureFiles(&count);
    for (int slot = 0; fileName && slot < count; ++slot)
    {
        const char* name = strrchr(files[slot].path, '\\');
        if (strcmp(name ? name + 1 : files[slot].path, fileName) == 0)
            return slot;
    }
    return -1;
}
