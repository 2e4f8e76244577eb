#include "tests/endtoend/EveningHudStep.h"

#include "tests/support/ScreenPicture.h"
#include "tests/support/ScriptedGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
    const char kHumanCard[] = "HelpPopUp5_HumanControls.tga']";
    const char kWelcomeCard[] = "HelpPopUp1_WelcomeToGame.tga']";
    // The press clears the selection; the player's one unit in the Vigilante round.
    const char kSelectedSoldier[] = "CGUI::[Selected units: 1]";
    const char kTookControl[] = "CGUI::[Took control of the player's character]";
    const char kInGameMenu[] = "Opened window 6:";
    const int kKeySeconds = 60;
    const int kPictures = 12;
    // A change of view fades in from black; at the sanitizer build's frame
    // or two a second the fade takes half a minute or more.
    const int kFadePictures = 45;
    const int kCameraSeconds = 4;

    int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
    int Brightest(uint32_t p) { return std::max({ Channel(p, 16), Channel(p, 8), Channel(p, 0) }); }
    int Dullest(uint32_t p) { return std::min({ Channel(p, 16), Channel(p, 8), Channel(p, 0) }); }
    bool NearWhite(uint32_t p) { return Dullest(p) >= 200; }
    bool NearBlack(uint32_t p) { return Brightest(p) <= 40; }
    // The panels' dark grey: no colour, little light.
    // The take-control button and the gang's blue.
    bool GangBlue(uint32_t p) { return Channel(p, 0) >= 120 && Channel(p, 0) >= Channel(p, 16) + 50; }

    struct Rect
    {
        int x0, y0, x1, y1;
        int Area() const { return (x1 - x0) * (y1 - y0); }
    };

    int Count(const ScreenPicture& p, const Rect& r, bool (*match)(uint32_t))
    {
        return CountPixels(p, r.x0, r.y0, r.x1, r.y1, match);
    }

    int Changed(const ScreenPicture& a, const ScreenPicture& b, const Rect& r)
    {
        if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height)
            return 0;
        int changed = 0;
        for (int y = std::max(r.y0, 0); y < r.y1 && y < a.height; ++y)
            for (int x = std::max(r.x0, 0); x < r.x1 && x < a.width; ++x)
                changed += ColourDifference(a.At(x, y), b.At(x, y)) > 60 ? 1 : 0;
        return changed;
    }

    // Where the HUD draws, on the 1920-wide design scaled to the screen.
    class CHudPlaces
    {
    public:
        CHudPlaces(int width, int height) : W(width), H(height), s(width / 1920.0f) {}
        int S(float v) const { return static_cast<int>(v * s); }
        Rect Whole() const { return { 0, 0, W, H }; }
        // The soldier's status text ("Health", "Item", "Cash") at the lower left.
        Rect Status() const { return { 8, H - 140, 260, H }; }
        // The compass across the top middle, 1.5 times the design.
        Rect Compass() const { return { W / 2 - S(384.0f), 0, W / 2 + S(384.0f), S(48.0f) + 2 }; }
        // The experience bar along the bottom middle.
        Rect XPBar() const { return { W / 2 - S(282.0f), H - S(50.0f), W / 2 + S(282.0f), H }; }
        // The help card's square at the top right.
        Rect Card() const { return { W - S(300.0f) - 16, 16, W - 16, 16 + S(300.0f) }; }
        // The round panel the held Tab shows offline, over the screen's middle.
        Rect RoundPanel() const { return { W / 2 - S(300.0f), H / 2 - S(150.0f), W / 2 + S(300.0f), H / 2 + S(150.0f) }; }
        // The take-control button at the bottom middle of the strategy view.
        Rect TakeControl() const { return { W / 2 - S(128.0f), H - S(160.0f), W / 2 + S(128.0f), H - S(96.0f) }; }
        ScreenPoint TakeControlPoint() const { return { W / 2, H - S(128.0f) }; }
        ScreenPoint KeyboardPoint() const { return { W / 2, 10 }; }

        int W, H;
        float s;
    };

    class CHudStep
    {
    public:
        CHudStep(CScriptedGame& play, int width, int height) : m_Play(play), m_At(width, height) {}

        std::string Play()
        {
            for (std::string (CHudStep::*part)() : { &CHudStep::SoldierHud, &CHudStep::HelpPaging, &CHudStep::RoundPanel,
                                                     &CHudStep::LeaveSoldier, &CHudStep::Rectangle,
                                                     &CHudStep::StrategyShows, &CHudStep::Camera, &CHudStep::TakeControl })
            {
                const std::string problem = (this->*part)();
                if (!problem.empty())
                    return problem;
            }
            return "";
        }

    private:
        bool SoldierHudShows(const ScreenPicture& p, const char* when)
        {
            const int white = Count(p, m_At.Status(), NearWhite), black = Count(p, m_At.Status(), NearBlack);
            const int compass = Count(p, m_At.Compass(), NearWhite);
            const int xp = Count(p, m_At.XPBar(), [](uint32_t c) { return Brightest(c) >= 90; });
            std::printf("soldier HUD (%s): status text %d/%d, compass %d, XP bar and line %d\n", when, white, black,
                        compass, xp);
            return std::min(white, black) >= 40 && compass >= 30 && xp >= 200;
        }

        std::string SoldierHud()
        {
            if (!m_Play.WaitForLog(kHumanCard))
                return "the on-foot help card never loaded";
            if (!m_Play.PictureUntil("hud-soldier", [&](const ScreenPicture& p) { return SoldierHudShows(p, "round"); },
                                     kPictures))
                return "the soldier's status text, compass or experience bar did not show at their pixels";
            return "";
        }

        // A help key until the log names the card it turns to, and the
        // card's square shows the change.
        bool TurnHelpPage(const std::string& key, const std::string& card, const std::string& step)
        {
            m_Play.MoveTo(m_At.KeyboardPoint());
            const ScreenPicture before = m_Play.LastPicture();
            if (!m_Play.TapKeyUntilLog(key, card, m_Play.Count(card) + 1, kKeySeconds) || !m_Play.Picture(step))
                return false;
            const int changed = Changed(before, m_Play.LastPicture(), m_At.Card());
            std::printf("help page %s: %d of %d pixels of the card changed\n", key.c_str(), changed, m_At.Card().Area());
            return changed * 10 >= m_At.Card().Area();
        }

        std::string HelpPaging()
        {
            if (!TurnHelpPage("bracketleft", kWelcomeCard, "help-previous"))
                return "the previous-help key did not turn back to the welcome card";
            if (!TurnHelpPage("bracketright", kHumanCard, "help-next"))
                return "the next-help key did not turn on to the on-foot card";
            return "";
        }

        std::string RoundPanel()
        {
            const ScreenPicture before = m_Play.LastPicture();
            m_Play.MoveTo(m_At.KeyboardPoint());
            m_Play.Xdo("keydown Tab");
            const bool pictured = m_Play.PictureUntil("round-panel", [&](const ScreenPicture& p) {
                const int dark = Count(p, m_At.RoundPanel(), NearBlack), darkBefore = Count(before, m_At.RoundPanel(), NearBlack);
                const int white = Count(p, m_At.RoundPanel(), NearWhite);
                std::printf("round panel: %d dark pixels (%d before), %d white\n", dark, darkBefore, white);
                return dark >= darkBefore + m_At.RoundPanel().Area() / 3 && white >= 100;
            }, 4);
            m_Play.Xdo("keyup Tab");
            return pictured ? "" : "Tab held did not show the round panel at the screen's middle";
        }

        bool StatusTextShows(const ScreenPicture& p)
        {
            return std::min(Count(p, m_At.Status(), NearWhite), Count(p, m_At.Status(), NearBlack)) >= 40;
        }

        // Escape, one tap at a time until the soldier's status text is gone
        // (a second tap in the strategy view would open the in-game menu).
        std::string LeaveSoldier()
        {
            const int menus = m_Play.Count(kInGameMenu);
            bool left = false;
            for (int tap = 0; tap < 4 && !left; ++tap)
            {
                m_Play.TapKey("Escape");
                for (int picture = 0; picture < 3 && !left; ++picture)
                {
                    if (!m_Play.Picture("escape"))
                        return "the strategy view was not pictured";
                    left = !StatusTextShows(m_Play.LastPicture());
                }
            }
            if (m_Play.Count(kInGameMenu) > menus)
                return "Escape in the soldier opened the in-game menu, not the strategy view";
            return left ? "" : "Escape did not leave the soldier for the strategy view";
        }

        // Once the view has faded in: its take-control button and compass.
        std::string StrategyShows()
        {
            const bool shown = m_Play.PictureUntil("strategy-view", [&](const ScreenPicture& p) {
                const int button = Count(p, m_At.TakeControl(), GangBlue), compass = Count(p, m_At.Compass(), NearWhite);
                std::printf("strategy view: take-control blue %d, compass %d\n", button, compass);
                return button >= 100 && compass >= 30;
            }, kFadePictures);
            return shown ? "" : "the strategy view showed no take-control button or no compass at their pixels";
        }

        // The strategy view starts a little way from the soldier, who stands
        // just past its right edge, below the horizon. The button is pressed
        // at the lower right corner (on the ground, past the take-control
        // button; a picture is taken so that a frame sees the press) and
        // held while S flies the camera back. While the camera flies the game
        // holds its pointer in the screen's middle, so the rectangle spans
        // the lower right quarter, where the soldier comes in front of the
        // camera as it backs away.
        std::string Rectangle()
        {
            const ScreenPoint corner = { m_At.W - 8, m_At.H - 2 };
            const int selections = m_Play.Count(kSelectedSoldier);
            m_Play.MoveTo(corner);
            m_Play.Xdo("mousedown 1");
            const bool pressed = m_Play.Picture("selection-pressed");
            m_Play.Xdo("keydown s");
            const bool selected = pressed && m_Play.WaitForLog(kSelectedSoldier, selections + 1);
            m_Play.Xdo("keyup s");
            const bool pictured = selected && m_Play.Picture("selection-rectangle");
            m_Play.Xdo("mouseup 1");
            if (!selected)
                return "a rectangle dragged over the player's soldier did not select him";
            return pictured ? "" : "the rectangle was not pictured";
        }

        // W held flies the camera on: the picture changes far more than it
        // does between two pictures without a key.
        std::string Camera()
        {
            // The view may still be fading in: W is judged only once two
            // pictures running barely differ.
            if (!m_Play.Picture("camera-before"))
                return "the strategy view was not pictured";
            int idle = m_At.Whole().Area();
            for (int i = 0; i < kFadePictures && idle * 20 >= m_At.Whole().Area(); ++i)
            {
                if (!m_Play.Picture("camera-still"))
                    return "the strategy view was not pictured";
                idle = Changed(m_Play.PictureBefore(), m_Play.LastPicture(), m_At.Whole());
            }
            if (idle * 20 >= m_At.Whole().Area())
                return "the strategy view did not settle before W";
            const ScreenPicture still = m_Play.LastPicture();
            m_Play.MoveTo(m_At.KeyboardPoint());
            m_Play.HoldKeyFor("w", kCameraSeconds);
            if (!m_Play.Picture("camera-moved"))
                return "the strategy view was not pictured after W";
            const int moved = Changed(still, m_Play.LastPicture(), m_At.Whole());
            std::printf("camera: %d of %d pixels changed with W, %d without\n", moved, m_At.Whole().Area(), idle);
            // A tenth of the screen, and many times what the settled view
            // changes on its own: how far the camera gets in the time held
            // depends on the frame rate.
            return moved * 10 >= m_At.Whole().Area() && moved >= 10 * idle ? "" : "W held did not move the strategy camera";
        }

        std::string TakeControl()
        {
            if (!m_Play.ClickButtonUntilLog(m_At.TakeControlPoint(), "take-control", kTookControl))
                return "the take-control button did not put the player in his soldier";
            if (!m_Play.PictureUntil("soldier-again", [&](const ScreenPicture& p) { return SoldierHudShows(p, "again"); },
                                     kFadePictures))
                return "after the take-control button the soldier's HUD did not show";
            return "";
        }

        CScriptedGame& m_Play;
        CHudPlaces     m_At;
    };
}

std::string PlayHudAndStrategyStep(CScriptedGame& play, int width, int height)
{
    CHudStep step(play, width, height);
    return step.Play();
}
