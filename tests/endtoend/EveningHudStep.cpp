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
    const char kDevMode[] = "gv_dev_mode";
    const char kUnitAdded[] = "Added entity to world, '";
    const char kTookControl[] = "CGUI::[Took control of the player's character]";
    const char kInGameMenu[] = "Opened window 6:";
    const char kShopOpened[] = "Opening Vigilante HQ Menu.";
    const char kBought[] = "CGUI::[Bought item ";
    const char kWeaponGiven[] = "User given weapon '";
    const char kDropped[] = "Debug - Dropped weapon ammo = ";
    const int kShopRows = 9;   // the weapons tab's items
    const int kKeySeconds = 60;
    const int kPictures = 12;
    // A change of view fades in from black; at the sanitizer build's frame
    // or two a second the fade takes half a minute or more.
    const int kFadePictures = 45;
    const int kCameraSeconds = 4;
    // Where the round's keys leave the pointer (the scripted game's keyboard point).
    const ScreenPoint kRestPoint = { 512, 10 };
    // The compass moves some 13 pixels for 86 of the pointer's; its top
    // rows lie above the clock's box.
    const float kPointerPerCompassPixel = 86.0f / 13.0f;
    const int kCompassReach = 40;
    const int kCompassRows = 7;
    const int kTurnAttempts = 8;
    // Pixels that change where one figure of the status text turns into another.
    const int kFigurePixels = 12;
    // How far above the placed unit's feet the pointer tries to meet his body.
    const int kPointerLifts[] = { 4, 12, 24, 40 };
    const int kLabelPictures = 2;
    const int kPlaceSeconds = 5;

    int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
    // The panels' dark grey: no colour, little light.
    bool DarkGrey(uint32_t p) { return BrightestChannel(p) <= 70 && BrightestChannel(p) - DullestChannel(p) <= 16; }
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

    // A pixel of the HUD's white text: its dark copy lies a pixel or two
    // down and to the right. The scene behind rarely pairs the two.
    bool TextAt(const ScreenPicture& p, int x, int y)
    {
        if (x < 0 || y < 0 || x + 2 >= p.width || y + 2 >= p.height || !IsNearWhite(p.At(x, y)))
            return false;
        return IsNearBlack(p.At(x + 1, y + 1)) || IsNearBlack(p.At(x + 2, y + 2)) || IsNearBlack(p.At(x + 1, y + 2)) ||
               IsNearBlack(p.At(x + 2, y + 1));
    }

    // Pixels of the rectangle that are text in one picture and not in the other.
    int TextChanged(const ScreenPicture& a, const ScreenPicture& b, const Rect& r)
    {
        if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height)
            return 0;
        int changed = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
                changed += TextAt(a, x, y) != TextAt(b, x, y) ? 1 : 0;
        return changed;
    }

    // The unit label the strategy view draws beside the pointer: its white
    // frame's left edge, two pixels wide from 20 pixels below the pointer,
    // the top edge's two rows there, and its text from 26 below, white or
    // (an enemy's) red. The pointer's own picture, some 20 pixels wide
    // right of and below its point, is left out.
    struct LabelReading
    {
        int side, top, text;
    };

    bool LabelText(uint32_t p) { return IsNearWhite(p) || (Channel(p, 16) >= 200 && Channel(p, 8) <= 60); }

    LabelReading ReadLabel(const ScreenPicture& p, ScreenPoint at)
    {
        const Rect side = { at.x - 4, at.y + 22, at.x - 2, at.y + 40 };
        const Rect top = { at.x + 36, at.y + 20, at.x + 70, at.y + 22 };
        const Rect text = { at.x + 24, at.y + 26, at.x + 110, at.y + 40 };
        return { Count(p, side, IsNearWhite), Count(p, top, IsNearWhite), Count(p, text, LabelText) };
    }

    bool LabelShows(const LabelReading& r) { return r.side * 3 >= 24 * 2 && r.top * 3 >= 68 * 2 && r.text >= 10; }

    // Where the HUD draws, on the 1920-wide design scaled to the screen.
    class CHudPlaces
    {
    public:
        CHudPlaces(int width, int height) : W(width), H(height), s(width / 1920.0f) {}
        int S(float v) const { return static_cast<int>(v * s); }
        Rect Whole() const { return { 0, 0, W, H }; }
        // The soldier's status text ("Health", "Item", "Cash") at the lower left.
        Rect Status() const { return { 8, H - 140, 260, H }; }
        // The status text's last line, "Cash: $2,500": its figure, between
        // the item line above and the frame-rate line below.
        Rect CashFigure() const { return { 44, H - 39, 120, H - 25 }; }
        // Its second line, "Item: ...".
        Rect ItemName() const { return { 40, H - 53, 200, H - 40 }; }
        // The compass across the top middle, 1.5 times the design.
        Rect Compass() const { return { W / 2 - S(384.0f), 0, W / 2 + S(384.0f), S(48.0f) + 2 }; }
        // The experience bar along the bottom middle.
        Rect XPBar() const { return { W / 2 - S(282.0f), H - S(50.0f), W / 2 + S(282.0f), H }; }
        // The help card's square at the top right.
        Rect Card() const { return { W - S(300.0f) - 16, 16, W - 16, 16 + S(300.0f) }; }
        // The round panel the held Tab shows offline, over the screen's middle.
        Rect RoundPanel() const { return { W / 2 - S(300.0f), H / 2 - S(150.0f), W / 2 + S(300.0f), H / 2 + S(150.0f) }; }
        // The shop's panel in the middle, and its buy button.
        Rect Shop() const { return { W / 2 - S(390.0f), H / 2 - S(290.0f), W / 2 + S(390.0f), H / 2 + S(290.0f) }; }
        // The buy button's middle, or, where the item rows (21 pixels apart
        // and 16 high at every screen size) run over the button on a small
        // screen, the lowest line of the button between rows.
        ScreenPoint BuyButton() const
        {
            const float top = H / 2.0f - 300.0f * s, firstRow = top + 36.0f + 56.0f * s;
            const int x = static_cast<int>(W / 2.0f - 400.0f * s + 195.0f * s);
            for (int y = static_cast<int>(top + 594.0f * s) - 2; y > static_cast<int>(top + 530.0f * s); --y)
            {
                const float down = y - firstRow, into = down - 21.0f * std::floor(down / 21.0f);
                if (down < -1.0f || down > 21.0f * kShopRows || (into > 17.0f && into < 20.0f))
                    return { x, y };
            }
            return { x, static_cast<int>(top + 562.0f * s) };
        }
        // The take-control button at the bottom middle of the strategy view.
        Rect TakeControl() const { return { W / 2 - S(128.0f), H - S(160.0f), W / 2 + S(128.0f), H - S(96.0f) }; }
        ScreenPoint TakeControlPoint() const { return { W / 2, H - S(128.0f) }; }
        ScreenPoint KeyboardPoint() const { return { W / 2, 10 }; }

        int W, H;
        float s;
    };

    // The soldier's status text: white over its dark copy.
    bool StatusTextShows(const ScreenPicture& p, const CHudPlaces& at)
    {
        return std::min(Count(p, at.Status(), IsNearWhite), Count(p, at.Status(), IsNearBlack)) >= 40;
    }

    // The headquarters' shop, where the round put the soldier: 1 opens it,
    // the buy button buys the weapons tab's first item, and the cash
    // figure of the status text changes; G drops the weapon again, as the
    // car step's pistol is taken with an empty hand.
    class CShopStep
    {
    public:
        CShopStep(CScriptedGame& play, int width, int height) : m_Play(play), m_At(width, height) {}

        std::string Play(std::string* weapon)
        {
            // The pointer stays where the round's keys left it until the
            // buy button: the soldier's camera turns with every move.
            if (!m_Play.PictureUntil("before-shop", [&](const ScreenPicture& p) { return StatusTextShows(p, m_At); }, kPictures))
                return "the soldier's status text did not show before the shop";
            const ScreenPicture before = m_Play.LastPicture();
            const std::string bought = Buy();
            if (!bought.empty())
                return bought;
            *weapon = LastWeaponGiven();
            bool closed = false;
            if (!m_Play.PictureUntil("bought", [&](const ScreenPicture& p) {
                    const int grey = Count(p, m_At.Shop(), DarkGrey), cash = TextChanged(before, p, m_At.CashFigure());
                    std::printf("bought: %d shop pixels dark grey, %d pixels of the cash figure changed\n", grey, cash);
                    closed = grey * 4 < m_At.Shop().Area() && StatusTextShows(p, m_At);
                    return closed && cash >= kFigurePixels;
                }, kPictures))
                return closed ? "after the purchase the status text's cash figure did not change"
                              : "after the purchase the shop stayed over the soldier's HUD";
            const std::string dropped = Drop();
            return dropped.empty() ? TurnBack(before) : dropped;
        }

    private:
        std::string Buy()
        {
            if (!m_Play.TapKeyUntilLog("1", kShopOpened, m_Play.Count(kShopOpened) + 1, kKeySeconds))
                return "1 at the headquarters did not open its shop";
            if (!m_Play.PictureUntil("shop", [&](const ScreenPicture& p) {
                    const int grey = Count(p, m_At.Shop(), DarkGrey);
                    std::printf("shop: %d of %d pixels dark grey\n", grey, m_At.Shop().Area());
                    return grey * 2 >= m_At.Shop().Area();
                }, kPictures))
                return "the shop's panel did not show in the screen's middle";
            const int given = m_Play.Count(kWeaponGiven);
            if (!m_Play.ClickButtonUntilLog(m_At.BuyButton(), "shop-buy", kBought))
                return "the shop's buy button bought nothing";
            int type = 0, price = 0, left = 0;
            const std::string logs = m_Play.Logs();
            const size_t at = logs.rfind(kBought);
            if (std::sscanf(logs.c_str() + at + sizeof kBought - 1, "%d for $%d; $%d left", &type, &price, &left) != 3)
                return "the purchase's log line did not read";
            std::printf("shop: bought item %d for $%d, $%d left\n", type, price, left);
            if (price <= 0 || left < 0)
                return "the purchase took no cash";
            return m_Play.WaitForLog(kWeaponGiven, given + 1) ? "" : "the purchase gave no weapon";
        }

        // The name in the last "User given weapon '...'" line.
        std::string LastWeaponGiven()
        {
            const std::string logs = m_Play.Logs();
            const size_t at = logs.rfind(kWeaponGiven) + sizeof kWeaponGiven - 1;
            return logs.substr(at, logs.find('\'', at) - at);
        }

        // The buy button's move turned the soldier's camera (and the car
        // step walks him where it looks). The pointer goes back where it
        // was, a press of the aim button puts the camera back behind him,
        // and the pointer is moved sideways until the compass shows the
        // heading it showed before the shop. A best match at the edge of the
        // search is no reading (the compass rows matched nowhere): the view
        // is then left as the aim press put it, and the car step, which
        // walks the soldier to the street's pistol, judges his heading.
        std::string TurnBack(const ScreenPicture& before)
        {
            ScreenPoint at = kRestPoint;
            m_Play.MoveTo(at);
            m_Play.Xdo("mousedown 3");
            const bool aimed = m_Play.Picture("aimed");
            m_Play.Xdo("mouseup 3");
            if (!aimed)
                return "the soldier's view was not pictured after the shop";
            for (int attempt = 0; attempt < kTurnAttempts; ++attempt)
            {
                if (!m_Play.Picture("turned-back"))
                    return "the soldier's view was not pictured after the shop";
                const int shift = CompassShift(before, m_Play.LastPicture());
                std::printf("turned back: the compass lies %d pixels from where it was, pointer at x %d\n", shift, at.x);
                if (std::abs(shift) <= 1 || std::abs(shift) >= kCompassReach - 1)
                    break;
                at.x = std::clamp(at.x - static_cast<int>(shift * kPointerPerCompassPixel), 0, m_At.W - 1);
                m_Play.MoveTo(at);
            }
            return "";
        }

        // How far the compass's ticks and letters lie to the right in `now`
        // of where they lay in `then`, read along its top rows, above the
        // clock's box.
        int CompassShift(const ScreenPicture& then, const ScreenPicture& now)
        {
            const Rect c = m_At.Compass();
            int best = 0;
            long bestDifference = -1;
            for (int shift = -kCompassReach; shift <= kCompassReach; ++shift)
            {
                long difference = 0;
                for (int x = c.x0 + kCompassReach; x < c.x1 - kCompassReach; ++x)
                    for (int y = 0; y < kCompassRows; ++y)
                        difference += std::abs(BrightestChannel(then.At(x, y)) - BrightestChannel(now.At(x + shift, y)));
                if (bestDifference < 0 || difference < bestDifference)
                {
                    bestDifference = difference;
                    best = shift;
                }
            }
            return best;
        }

        // G, tapped until the game logs the drop; the item line changes back.
        std::string Drop()
        {
            const ScreenPicture armed = m_Play.LastPicture();
            if (!m_Play.TapKeyUntilLog("g", kDropped, m_Play.Count(kDropped) + 1, kKeySeconds))
                return "G did not drop the bought weapon";
            if (!m_Play.PictureUntil("dropped", [&](const ScreenPicture& p) {
                    const int item = TextChanged(armed, p, m_At.ItemName());
                    std::printf("dropped: %d pixels of the item line changed\n", item);
                    return item >= kFigurePixels;
                }, kPictures))
                return "after G the status text still named the bought weapon";
            return "";
        }

        CScriptedGame& m_Play;
        CHudPlaces     m_At;
    };

    class CHudStep
    {
    public:
        CHudStep(CScriptedGame& play, int width, int height) : m_Play(play), m_At(width, height) {}

        std::string Play(const std::string& dropped)
        {
            // Given once, by the shop: the car step's walk passed it by.
            if (!dropped.empty() && m_Play.Count(kWeaponGiven + dropped + "'") != 1)
                return "the soldier took the dropped " + dropped + " up again";
            for (std::string (CHudStep::*part)() : { &CHudStep::SoldierHud, &CHudStep::HelpPaging, &CHudStep::RoundPanel,
                                                     &CHudStep::LeaveSoldier, &CHudStep::Rectangle,
                                                     &CHudStep::StrategyShows, &CHudStep::Camera, &CHudStep::UnitLabel,
                                                     &CHudStep::TakeControl })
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
            const int white = Count(p, m_At.Status(), IsNearWhite), black = Count(p, m_At.Status(), IsNearBlack);
            const int compass = Count(p, m_At.Compass(), IsNearWhite);
            const int xp = Count(p, m_At.XPBar(), [](uint32_t c) { return BrightestChannel(c) >= 90; });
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
                const int dark = Count(p, m_At.RoundPanel(), IsNearBlack), darkBefore = Count(before, m_At.RoundPanel(), IsNearBlack);
                const int white = Count(p, m_At.RoundPanel(), IsNearWhite);
                std::printf("round panel: %d dark pixels (%d before), %d white\n", dark, darkBefore, white);
                return dark >= darkBefore + m_At.RoundPanel().Area() / 3 && white >= 100;
            }, 4);
            m_Play.Xdo("keyup Tab");
            return pictured ? "" : "Tab held did not show the round panel at the screen's middle";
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
                    left = !StatusTextShows(m_Play.LastPicture(), m_At);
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
                const int button = Count(p, m_At.TakeControl(), GangBlue), compass = Count(p, m_At.Compass(), IsNearWhite);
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

        // Pictures until two running differ in less than 1/`share` of the
        // screen; `idle` gets the pixels they differ in.
        std::string Settle(const std::string& step, int share, int* idle)
        {
            if (!m_Play.Picture(step + "-before"))
                return "the strategy view was not pictured";
            *idle = m_At.Whole().Area();
            for (int i = 0; i < kFadePictures && *idle * share >= m_At.Whole().Area(); ++i)
            {
                if (!m_Play.Picture(step + "-still"))
                    return "the strategy view was not pictured";
                *idle = Changed(m_Play.PictureBefore(), m_Play.LastPicture(), m_At.Whole());
            }
            return *idle * share < m_At.Whole().Area() ? "" : "the strategy view did not settle before its " + step + " pictures";
        }

        // The console's variable that lets the number keys place test units
        // (1 allows, 0 forbids), typed once a frame has opened the console:
        // keys before it are lost.
        std::string SetTestUnits(const std::string& value)
        {
            const std::string line = std::string(kDevMode) + " " + value;
            const std::string set = std::string(kDevMode) + " set to " + value + ".0";
            const int before = m_Play.Count(set);
            m_Play.MoveTo(m_At.KeyboardPoint());
            m_Play.Xdo("key grave");
            if (!m_Play.Picture("console"))
                return "the console was not pictured";
            m_Play.TypeText(line);
            m_Play.Xdo("key Return");
            const bool done = m_Play.WaitForLog(set, before + 1, kKeySeconds);
            m_Play.Xdo("key grave");
            if (!m_Play.Picture("console-closed"))
                return "the console was not pictured";
            return done ? "" : "the console did not take `" + line + "`";
        }

        // 1 tapped with the pointer on the ground places a gang member
        // there; taps until the game adds him.
        bool PlaceUnit(ScreenPoint at)
        {
            const int added = m_Play.Count(kUnitAdded);
            m_Play.MoveTo(at);
            for (int waited = 0; waited < kKeySeconds; waited += kPlaceSeconds)
            {
                m_Play.Xdo("keydown 1 sleep 0.3 keyup 1");
                if (m_Play.WaitForLog(kUnitAdded, added + 1, kPlaceSeconds))
                    return true;
            }
            return false;
        }

        // A unit placed where the pointer is, and the pointer moved up over
        // his body until his label shows beside it; then off him, where the
        // label goes.
        std::string UnitLabel()
        {
            int idle = 0;
            std::string problem = Settle("label", 100, &idle);
            if (problem.empty())
                problem = SetTestUnits("1");
            if (!problem.empty())
                return problem;
            // The lower left, on the ground, clear of the take-control button.
            const ScreenPoint ground = { m_At.W / 4, m_At.H * 2 / 3 };
            const bool placed = PlaceUnit(ground);
            // The later steps' keys must not place or blow up anything.
            problem = SetTestUnits("0");
            if (!placed)
                return "1 with the pointer on the ground placed no unit in the strategy view";
            if (!problem.empty())
                return problem;
            for (const int lift : kPointerLifts)
            {
                const ScreenPoint at = { ground.x, ground.y - lift };
                m_Play.MoveTo(at);
                LabelReading on = { 0, 0, 0 };
                if (!m_Play.PictureUntil("unit-label", [&](const ScreenPicture& p) {
                        on = ReadLabel(p, at);
                        std::printf("unit label: pointer at (%d, %d), frame %d/%d, text %d\n", at.x, at.y, on.side,
                                    on.top, on.text);
                        return LabelShows(on);
                    }, kLabelPictures))
                    continue;
                m_Play.MoveTo(m_At.KeyboardPoint());
                const bool off = m_Play.PictureUntil("unit-label-off", [&](const ScreenPicture& p) {
                    const LabelReading r = ReadLabel(p, at);
                    std::printf("unit label off: frame %d/%d, text %d\n", r.side, r.top, r.text);
                    return !LabelShows(r);
                }, kLabelPictures);
                return off ? "" : "the strategy view's unit label stayed with the pointer off the unit";
            }
            return "the strategy view drew no unit label beside the pointer over the unit";
        }

        // W held flies the camera on: the picture changes far more than it
        // does between two pictures without a key.
        std::string Camera()
        {
            // The view may still be fading in: W is judged only once two
            // pictures running barely differ.
            int idle = 0;
            const std::string unsettled = Settle("camera", 20, &idle);
            if (!unsettled.empty())
                return unsettled;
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

std::string PlayShopStep(CScriptedGame& play, int width, int height, std::string* weapon)
{
    CShopStep step(play, width, height);
    return step.Play(weapon);
}

std::string PlayHudAndStrategyStep(CScriptedGame& play, int width, int height, const std::string& dropped)
{
    CHudStep step(play, width, height);
    return step.Play(dropped);
}
