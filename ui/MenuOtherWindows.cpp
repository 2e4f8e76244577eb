// The declarations of the game's other windows: the business and weapons
// pages, the recruiting and dealership shops, the time control, the
// round-over screens, the help, the lobby and its MP3 player, the command
// points, the gangs, the four file dialogs, the account pages, the physics
// editor, the commercial theatre, the message of the day, the mech
// parameters, the commands bar, the system rating and the army builder.
// The window builder asks this table after its own.
#include "ui/MenuWindowDecl.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/video/VideoTexture.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/MenuFlowServices.h"
#include "ui/MenuWindows.h"

#include <cstdio>

namespace
{
    using namespace decl;

    // Frame style given to the dealership window once its buttons are in place.
    const int   kDealershipFrame = 17;
    // Share of the display mode used to place the dealership's buttons. At 1920 by 1080, w is
    // 1278.72 and h is 719.28, so every button sits at y 674.28, Next Vehicle at x 1170.72 and Buy
    // Vehicle at x 564.36.
    const float kDealershipShare = 0.666f;



    // An unfilled service counts as not LAN, so a table of fakes without this hook still builds
    // the lobby, with Disconnect leading to the server browser.
    bool IsLanMode() { return g_MenuFlowServices.m_pfnIsLanMode && g_MenuFlowServices.m_pfnIsLanMode(); }

    // "Disconnect" goes back to the LAN lobby in a LAN game, else to the server browser.
    void LobbyExtraStep(CGUI& gui, int slot)
    {
        // Relies on Disconnect being the lobby declaration's first control; moving it in the
        // declaration would retarget whichever control takes index 0. The declared
        // GO_TO_SERVER_BROWSER is overwritten on every build, so the mode at build time decides,
        // not the mode at click time.
        gui.windows[slot].controls[0].actionId =
            IsLanMode() ? MENU_ACTION_GO_TO_LAN_LOBBY : MENU_ACTION_GO_TO_SERVER_BROWSER;
    }

    // The buttons follow the window's unrounded size.
    void DealershipExtraStep(CGUI& gui, int slot)
    {
        // The dealership's declaration lists no controls. They are added here from the current
        // display mode, so the layout follows the resolution in force when the window is built.
        const DisplayMode& mode = GetCurrentDisplayMode();
        const float w = kDealershipShare * static_cast<float>(mode.width);
        const float h = kDealershipShare * static_cast<float>(mode.height);
        gui.AddControl(slot, 0, "Dealership dummy control", 0.0f, 0.0f, 0, 31, 0.0f, 0.0f, 0);
        // All buttons share one row 45 pixels above h. Previous starts 8 in from the left. Next's
        // 100-wide button starts 108 left of w, so it ends 8 in from the right. Buy Vehicle's
        // 150-wide button is centred by starting 75 left of w / 2.
        gui.AddControl(slot, 0, "Previous Vehicle", 8.0f, h - 45.0f, 100, kButton, 0.0f, 0.0f, 0);
        gui.AddControl(slot, 0, "Previous Vehicle", 8.0f, h - 45.0f, 100, kButton, 0.0f, 0.0f,
                       MENU_ACTION_PREVIOUS_VEHICLE);
        gui.AddControl(slot, 0, "Next Vehicle", w - 108.0f, h - 45.0f, 100, kButton, 0.0f, 0.0f,
                       MENU_ACTION_NEXT_VEHICLE);
        gui.AddControl(slot, 0, "Buy Vehicle", 0.5f * w - 75.0f, h - 45.0f, 150, kButton, 0.0f, 0.0f,
                       MENU_ACTION_BUY_VEHICLE);
        // Applied after the controls, so the window ends this step with style kDealershipFrame
        // whatever it held before.
        gui.windows[slot].frameStyle = kDealershipFrame;
    }

    // Raises the editor's physics banner each time the window is built. With no service filled in,
    // the window opens without it.
    void PhysicsEditorExtraStep(CGUI&, int)
    {
        if (g_MenuFlowServices.m_pfnSetPhysicsEditor)
            g_MenuFlowServices.m_pfnSetPhysicsEditor(true);
    }

    // The video plays from the start each time the window opens; a missing
    // or undecodable file is logged by the video layer and the window opens
    // without a picture.
    void TheatreExtraStep(CGUI&, int)
    {
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        // Without a Direct3D device the video is not started. The failure is logged and the window
        // still opens, empty.
        if (!device)
        {
            g_Console.Printf("CGUI::[No device for the Commercial Theatre's video]");
            return;
        }
        InitVideoTexture(device);
    }

    void PlaceCommands(CGUI& gui, int slot)
    {
        // Pins the window 150 pixels left of the screen's right edge and 100 down. With its
        // declared width of 100 that leaves 50 pixels clear; at width 1280 x is 1130.
        gui.windows[slot].x = static_cast<float>(GetCurrentDisplayMode().width - 150);
        gui.windows[slot].y = 100.0f;
    }

    void PlaceSystemRating(CGUI& gui, int slot)
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        // Integer halving happens before the offsets, so an odd size rounds down. At 1280 by 720
        // the window lands at (384, 216); at 1365 wide x is 426.
        gui.windows[slot].x = static_cast<float>(mode.width / 2 - 256);
        gui.windows[slot].y = static_cast<float>(mode.height / 2 - 144);
    }

    // You Lose and You Win share this layout and differ only in title and the panel kind beneath
    // the button. The button's top at 330 lies inside the 363-high window.
    constexpr WindowDecl RoundOver(int id, const char* title, int panelKind)
    {
        return { id, title, 414, 363, 2, 2,
                 { { kButton, "Back to Main Menu", 6, 330, 400, 0, MENU_ACTION_LEAVE_FINISHED_GAME },
                   { panelKind, "Dummy Game over control", 7, 25, 0, 0, 0 } } };
    }

    // Searched front to back by id, so a repeated id is shadowed by its first entry. In every
    // entry the number just before the control list equals the list's length. Weapons Market and
    // Commands list no controls, and the dealership gets its controls from its extra step.
    const WindowDecl kOtherWindows[] = {
        { MENU_WINDOW_BUSINESS_OVERVIEW, "Business Overview", 250, 250, 1, 1, { { 8, "Dummy", 0, 0, 100, 0, 0 } } },
        { MENU_WINDOW_WINDOWS, "Windows", 76, 178, 2, 1, { { 9, "Dummy", 8, 25, 100, 0, 0 } } },
        { MENU_WINDOW_WEAPONS_MARKET, "Weapons Market", 420, 366, 1, 0, {} },
        { MENU_WINDOW_DEBUG, "Debug", 100, 189, 1, 1, { { 12, "Dummy", 8, 27, 120, 0, 0 } } },
        { MENU_WINDOW_RECRUIT_GANGSTERS, "Recruit Gangsters", 465, 295, 1, 4,
          { { 17, "Dummy", 8, 27, 100, 0, 0 },
            { kButton, "Prev. Page", 10, 245, 100, 0, MENU_ACTION_RECRUIT_PREVIOUS_PAGE },
            { kButton, "Next Page", 355, 245, 100, 0, MENU_ACTION_RECRUIT_NEXT_PAGE },
            { kButton, "Hire Gangster", 119, 257, 230, 0, MENU_ACTION_HIRE_GANGSTER } } },
        { MENU_WINDOW_TIME_ADJUSTMENT, "Time Adjustment", 150, 70, 1, 2,
          { { kSlider, "1X           Speed            8X", 15, 48, 120, 0, 0, FirstItem },
            { 18, "DummyTimeControl", 15, 48, 120, 0, 0 } } },
        { MENU_WINDOW_CAR_DEALERSHIP, "Car Dealership", kDealershipWindow, kDealershipWindow, 1, 0, {}, nullptr,
          &DealershipExtraStep },
        RoundOver(MENU_WINDOW_YOU_LOSE, "You Lose!", 19),
        RoundOver(MENU_WINDOW_YOU_WIN, "You Win!", 20),
        { MENU_WINDOW_HELP_CONTROLS, "Help/Controls", 214, 380, 1, 2,
          { { 22, "Dummy help", 0, 0, 400, 0, 0 },
            { kButton, "Give $50,000", 7, 344, 198, 0, MENU_ACTION_GIVE_50000 } } },
        { MENU_WINDOW_LOBBY, "Lobby", 500, 450, 2, 8,
          { { kButton, "Disconnect", 327, 416, 166, 0, MENU_ACTION_GO_TO_SERVER_BROWSER },
            { 24, "Dummy Lobby", 0, 0, 120, 0, 0 },
            { kTextEntry, "Type chat here", 8, 416, 320, 0, 0 },
            { kButton, ">>", 279, 212, 45, 0, MENU_ACTION_LOBBY_NEXT_CITY },
            { kButton, "<<", 126, 212, 45, 0, MENU_ACTION_LOBBY_PREVIOUS_CITY },
            { kButton, "Vote for City", 125, 291, 199, 0, MENU_ACTION_OPEN_OFFLINE_PRACTICE },
            { kCheckBox, " I'M READY", 195, 275, 100, 0, 0 },
            { 36, "GangColorSelect", 0, 0, 120, 0, 0 } },
          nullptr, &LobbyExtraStep },
        { MENU_WINDOW_MP3_PLAYER, "MP3 Player", 204, 288, 1, 1, { { 25, "Dummy Player", 0, 0, 120, 0, 0 } } },
        { MENU_WINDOW_COMMAND_POINTS, "Command Points", 300, 110, 1, 3,
          { { kTextEntry, "Command Point Name", 8, 20, 283, 0, 0 },
            { kButton, "Add Command Point to tile", 8, 50, 283, 0, MENU_ACTION_ADD_COMMAND_POINT },
            { kButton, "Remove Command Point from tile", 8, 80, 283, 0, MENU_ACTION_REMOVE_COMMAND_POINT } } },
        { MENU_WINDOW_GANGS, "Gangs", 450, 400, 1, 3,
          { { 46, "Gangs Dummy", 0, 0, 0, 0, 0 },
            { kButton, "Import gang symbol", 38, 220, 128, 0, MENU_ACTION_OPEN_IMAGE_DIALOG },
            { kButton, "Create a Gang", 237, 147, 120, 0, 0 } } },
        { MENU_WINDOW_MY_ACCOUNT, "My Account", 335, 200, 1, 1, { { 45, "Account Dummy", 0, 0, 0, 0, 0 } } },
        { MENU_WINDOW_STATISTICS_AND_RANKS, "Statistics and Ranks", 390, 420, 1, 3,
          { { 48, "Stats and Ranks Dummy", 0, 0, 0, 0, 0 },
            { kButton, "<< Last 20", 7, 24, 100, 0, MENU_ACTION_STATISTICS_PREVIOUS_PAGE },
            { kButton, "Next 20 >>", 285, 24, 100, 0, MENU_ACTION_STATISTICS_NEXT_PAGE } } },
        { MENU_WINDOW_CITY_BROWSER, "City Browser", 400, 400, 1, 7,
          { { 47, "City Browser Dummy", 0, 0, 0, 0, 0 },
            { kButton, "<< Last 3", 9, 26, 100, 0, 0 },
            { kButton, "Next 3 >>", 291, 26, 100, 0, 0 },
            { kButton, "Upload a City", 138, 26, 120, 0, MENU_ACTION_OPEN_CITY_DIALOG },
            { kButton, "Download City", 262, 70, 110, 0, 0 },
            { kButton, "Download City", 262, 183, 110, 0, 0 },
            { kButton, "Download City", 262, 296, 110, 0, 0 } } },
        { MENU_WINDOW_PHYSICS_EDITOR, "Physics Editor", 200, 375, 1, 13,
          { { 49, "Physics Editor Dummy", 0, 0, 0, 0, 0 },
            { kButton, "Create Random Box", 8, 45, 184, 0, MENU_ACTION_CREATE_RANDOM_BOX },
            { kButton, "Create Random Sphere", 8, 70, 184, 0, MENU_ACTION_CREATE_RANDOM_SPHERE },
            { kButton, "Create Random Vehicle", 8, 95, 184, 0, MENU_ACTION_CREATE_RANDOM_VEHICLE },
            { kButton, "Create Controllable Character", 8, 120, 184, 0, MENU_ACTION_CREATE_CONTROLLABLE_CHARACTER },
            { kButton, "Create Random Ragdoll", 8, 145, 184, 0, MENU_ACTION_CREATE_RANDOM_RAGDOLL },
            { kButton, "Create Random Entity", 8, 170, 184, 0, MENU_ACTION_CREATE_RANDOM_ENTITY },
            { kSlider, "Gravity", 18, 220, 165, 0, 0, FirstItem },
            { kSlider, "Parm2", 18, 245, 165, 0, 0, FirstItem },
            { kSlider, "Parm3", 18, 270, 165, 0, 0, FirstItem },
            { kSlider, "Parm4", 18, 295, 165, 0, 0, FirstItem },
            { kSlider, "Parm5", 18, 320, 165, 0, 0, FirstItem },
            { kButton, "RESET SCENE", 8, 340, 184, 0, MENU_ACTION_RESET_PHYSICS_SCENE } },
          nullptr, &PhysicsEditorExtraStep },
        { MENU_WINDOW_COMMERCIAL_THEATRE, "Commercial Theatre", 336, 278, 1, 1,
          { { 50, "Commercial Theatre Dummy", 0, 0, 0, 0, 0 } }, nullptr, &TheatreExtraStep },
        { MENU_WINDOW_MESSAGE_OF_THE_DAY, "[ BRIMWOLD SECTOR ] Message Of the Day", 717, 422, 1, 2,
          { { 51, "MOTD_Dummy", 0, 0, 0, 0, 0 },
            { kButton, "View Game Controls", 8, 390, 700, 0, MENU_ACTION_VIEW_GAME_CONTROLS } } },
        { MENU_WINDOW_MECH_WALK_PARMS, "Mech Walk Parms", 200, 350, 1, 4,
          { { 54, "Mech Parm Dummy", 18, 30, 0, 0, 0 },
            { kSlider, "WalkForwardMult1", 18, 50, 160, 0, 0, Half },
            { kSlider, "WalkForwardMult2", 18, 100, 160, 0, 0, Half },
            { kSlider, "Period", 18, 150, 160, 0, 0, Half } } },
        { MENU_WINDOW_COMMANDS, "COMMANDS", 100, 225, 2, 0, {}, nullptr, &PlaceCommands },
        { MENU_WINDOW_SYSTEM_RATING, "SYSTEM RATING", 528, 321, 1, 1,
          { { 58, "system_rating", 8, 25, 160, 0, 0 } }, nullptr, &PlaceSystemRating },
        { MENU_WINDOW_ARMY_BUILDER_PANEL, "    ", 480, 530, 2, 1,
          { { 59, "Army_Builder_Dummy Army Builder", -71, -7, 1, 0, 0 } } },
    };
}

// Linear scan over the table. An id the table does not hold gives nullptr, which the caller must
// check before use.
const WindowDecl* FindOtherWindowDeclaration(int windowId)
{
    for (const WindowDecl& window : kOtherWindows)
        if (window.id == windowId)
            return &window;
    return nullptr;
}
