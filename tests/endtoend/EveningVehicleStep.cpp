#include "tests/endtoend/EveningVehicleStep.h"

#include "tests/support/GameTree.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/ScriptedGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace
{
    // Where the round's soldier starts: the demo city's Vigilante HQ
    // building, which the world start logs as it places it; the camera
    // starts a few units west of its middle (kSpawn: the screen's "Pos" is
    // the camera's). The round's camera looks east, 5 degrees south of the
    // x axis (z falls 0.087 a unit, read from that position; likely the
    // pointer's jump to the window's middle at the round's start): W walks
    // him along that line.
    const float kStartX = -3259.25f, kStartZ = 7265.25f;
    const float kSpawnX = -3270.7f, kSpawnZ = 7266.2f;
    const float kLineSlope = -0.087f;
    float LineZ(float x) { return kSpawnZ + kLineSlope * (x - kSpawnX); }
    const char kHqPlaced[] = "Placed Vigilante HQ Building @ procedural building index ";
    // The props on that line, past the headquarters' reach (some 70 units,
    // within which its offer takes the use key first): the pistol (a pick-up
    // laid in a saved world holds no rounds), the demo's ammunition box, and
    // the car beyond them, turned a quarter about the vertical to lie
    // east-west. The use key takes the first thing offered, so each lies
    // where nothing else is: the car's reach begins some 40 units short of
    // its middle.
    struct Prop
    {
        const char* element;
        float       x, z;
        float       quatY, quatW;
    };
    const float kPistolX = kSpawnX + 140.0f, kAmmoX = kSpawnX + 190.0f, kCarX = kSpawnX + 270.0f;
    const Prop kProps[] = {
        { "USPPistolPickup", kPistolX, LineZ(kPistolX), 0.0f, 1.0f },
        { "AmmoBox", kAmmoX, LineZ(kAmmoX), 0.0f, 1.0f },
        { "Car", kCarX, LineZ(kCarX), 0.70710678f, 0.70710678f },
    };
    // The target: a technician on the line between the ammunition box and
    // the car, in a slot shared with servers (0 to 917), the only ones that
    // projectiles hit; the world's own entities lie above them. He is shot
    // at from the box: from where the soldier leaves the car (inside its
    // body, 7.5 units from its middle along its length) every line of fire
    // passes through the car.
    const char kTarget[] = "        <Technician ID=\"900\" Team=\"-1\" PositionX=\"%.1f\" PositionY=\"1524\" "
                           "PositionZ=\"%.1f\" QuatX=\"0\" QuatY=\"0\" QuatZ=\"0\" QuatW=\"1\" />\n";
    // Filled at the box, the camera stands at (-3090.9, 7245.9) in every run
    // seen (the screen's "Pos" is the camera's, not the soldier's), looking
    // due east. A shot leaves the pistol's muzzle, some 8 units north of the
    // camera, along the soldier's heading: it runs beside the camera's axis,
    // not through the point under the screen's middle. The target stands 20
    // units east of the camera, on that line of fire (the shots of a whole
    // clip, recoil and spread included, cross x = -3070.9 between z = 7251.7
    // and 7253.1).
    const float kTargetX = -3070.9f, kTargetZ = 7252.5f;
    const float kPropsReach = 150.0f;   // the logged start lies this close to the props' start

    const char kPistolTaken[] = "User given weapon 'USP Pistol'";
    const char kRefilled[] = "Refilling ammunition event - entity ";
    const char kEntered[] = "EnterVehicle::[Entity ";
    const char kLeft[] = "ExitVehicle::[Entity ";
    const char kTargetKilled[] = "Killing entity 'Technician' #'";
    const int kDriveSeconds = 6;
    // Seated with the throttle held, the screen changes by some 90,000
    // pixels; seated in a car that does not move (the help card and the
    // clock changing), by some 25,000.
    const int kDrivenPixels = 50000;
    const int kWalkSeconds = 90;
    const int kFireSeconds = 60;
    const int kPromptPictures = 15;

    // Rewrites the place and the turn of the world file's first element of that name.
    bool MoveElement(std::string* text, const Prop& prop)
    {
        const std::regex element("<" + std::string(prop.element) +
                                 " ([^>]*)PositionX=\"[-0-9.e]+\"([^>]*)PositionZ=\"[-0-9.e]+\"([^>]*)"
                                 "QuatX=\"[-0-9.e]+\" QuatY=\"[-0-9.e]+\" QuatZ=\"[-0-9.e]+\" QuatW=\"[-0-9.e]+\"");
        std::smatch found;
        if (!std::regex_search(*text, found, element))
            return false;
        char place[256];
        std::snprintf(place, sizeof place,
                      "PositionX=\"%.1f\"%sPositionZ=\"%.1f\"%sQuatX=\"0\" QuatY=\"%.8f\" QuatZ=\"0\" QuatW=\"%.8f\"",
                      prop.x, found[2].str().c_str(), prop.z, found[3].str().c_str(), prop.quatY, prop.quatW);
        text->replace(static_cast<size_t>(found.position(0)), static_cast<size_t>(found.length(0)),
                      "<" + std::string(prop.element) + " " + found[1].str() + place);
        return true;
    }

    // The start the game logged, or "" when it is where the props expect it.
    std::string StartMoved(CScriptedGame& play)
    {
        const std::string logs = play.Logs();
        const size_t at = logs.find(kHqPlaced);
        if (at == std::string::npos)
            return "the game did not log where the Vigilante HQ building stands";
        float x = 0.0f, y = 0.0f, z = 0.0f;
        int index = 0;
        if (std::sscanf(logs.c_str() + at + sizeof kHqPlaced - 1, "%d (%f, %f, %f)", &index, &x, &y, &z) != 4)
            return "the Vigilante HQ building's log line did not read";
        if (std::hypot(x - kStartX, z - kStartZ) > kPropsReach)
            return "the Vigilante HQ building moved to (" + std::to_string(x) + ", " + std::to_string(z) +
                   "): the props placed for the car step stand elsewhere";
        return "";
    }

    // The offer's prompt: a dark grey panel at the left of the screen's
    // middle ("1: Open Vigilante HQ Menu" while he stands at the
    // headquarters), a quarter of the screen wide.
    bool PromptShows(const ScreenPicture& picture)
    {
        const int x0 = picture.width * 3 / 100, x1 = picture.width * 47 / 100;
        const int y0 = picture.height * 44 / 100, y1 = picture.height * 54 / 100;
        const int dark = CountPixels(picture, x0, y0, x1, y1, [](uint32_t p) {
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            return std::max({ r, g, b }) <= 100 && std::max({ r, g, b }) - std::min({ r, g, b }) <= 20;
        });
        return dark * 4 >= (x1 - x0) * (y1 - y0) * 3;
    }

    // The slot the log names in the line that begins with `text`, or -1.
    int SlotAfter(const std::string& logs, const std::string& text)
    {
        const size_t at = logs.find(text);
        int slot = -1;
        if (at == std::string::npos || std::sscanf(logs.c_str() + at + text.size(), "%d", &slot) != 1)
            return -1;
        return slot;
    }

    int ChangedPixels(const ScreenPicture& a, const ScreenPicture& b)
    {
        if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height)
            return 0;
        int changed = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            changed += ColourDifference(a.pixels[i], b.pixels[i]) > 60 ? 1 : 0;
        return changed;
    }
}

std::string PlaceVehicleStepProps(const std::string& game)
{
    const fs::path file = fs::path(game) / "data" / "maps" / "City.xml";
    std::string text = ReadWhole(file);
    if (text.empty())
        return "the tree has no saved world " + file.string();
    for (const Prop& prop : kProps)
        if (!MoveElement(&text, prop))
            return std::string("the saved world has no ") + prop.element;
    const size_t end = text.find("    </EntityList>");
    if (end == std::string::npos)
        return "the saved world has no entity list";
    char target[256];
    std::snprintf(target, sizeof target, kTarget, kTargetX, kTargetZ);
    text.insert(end, target);
    std::ofstream(file, std::ios::binary) << text;
    return "";
}

namespace
{
    // Aimed, the left button pressed again and again (R now and then: the
    // pistol holds 12 rounds), until the target goes down; "" or what did
    // not happen.
    std::string ShootTarget(CScriptedGame& play, int soldier)
    {
        bool hit = false;
        for (int shot = 0; shot < kFireSeconds && !hit; ++shot)
        {
            play.Xdo("mousedown 1");
            hit = play.WaitForLog(kTargetKilled, 1, 1);
            play.Xdo("mouseup 1");
            if (shot % 6 == 5)
                play.Xdo("key r");
        }
        if (!play.Picture("fired"))
            return "the shots were not pictured";
        if (!hit)
            return "the soldier's shots did not bring the target down";
        const std::string logs = play.Logs();
        const size_t line = logs.find(kTargetKilled);
        const size_t end = logs.find_first_of("\r\n<]", line);
        const std::string text = logs.substr(line, end == std::string::npos ? std::string::npos : end - line);
        const std::string killer = "#" + std::to_string(soldier);
        if (text.size() < killer.size() || text.compare(text.size() - killer.size(), killer.size(), killer) != 0)
            return "the target went down, but not by the soldier's shots";
        return "";
    }

    // Aiming (the right button, held throughout) keeps his heading: W walks
    // him straight along the line, out of the headquarters, whose offer
    // would take the use key. From there he walks
    // crouched (left Control), slowly enough that the use key, held and
    // acting once a second, finds the pistol and then the ammunition box in
    // reach as he passes them; he stops there and shoots the target, then
    // walks on to the car. "" or what did not happen.
    std::string WalkShootAndEnter(CScriptedGame& play)
    {
        play.Xdo("keydown w");
        if (!play.PictureUntil("out-of-the-headquarters", [](const ScreenPicture& p) { return !PromptShows(p); },
                               kPromptPictures))
            return "the soldier did not walk out of the headquarters' offer";
        play.Xdo("keydown Control_L keydown e");
        const bool armed = play.WaitForLog(kRefilled, 1, kWalkSeconds);
        play.Xdo("keyup e keyup w");
        if (play.Count(kPistolTaken) < 1)
            return "the soldier walked past the pistol without taking it";
        if (!armed)
            return "the soldier took no rounds from the ammunition box";
        const std::string shot = ShootTarget(play, SlotAfter(play.Logs(), kRefilled));
        if (!shot.empty())
            return shot;
        play.Xdo("keydown w keydown e");
        const bool entered = play.WaitForLog(kEntered, 1, kWalkSeconds);
        play.Xdo("keyup e keyup w keyup Control_L");
        return entered ? "" : "the soldier found no car to enter";
    }
}

std::string PlayVehicleStep(CScriptedGame& play, int width, int height)
{
    const std::string moved = StartMoved(play);
    if (!moved.empty())
        return moved;
    (void)height;
    (void)width;
    if (!play.Picture("on-foot"))
        return "the soldier on foot was not pictured";
    play.Xdo("mousedown 3");
    const std::string walked = WalkShootAndEnter(play);
    play.Xdo("keyup e keyup w keyup Control_L mouseup 3");
    if (!walked.empty())
        return walked;
    if (!play.Picture("in-the-car"))
        return "the car was not pictured";
    // The car's camera takes over from the walking one at the entry: the
    // drive is judged against a picture from the seat, so that the change
    // of camera alone does not pass for it.
    if (!play.Picture("seated"))
        return "the seated soldier was not pictured";
    const ScreenPicture parked = play.LastPicture();
    play.HoldKeyFor("w", kDriveSeconds);
    if (!play.Picture("driving"))
        return "the drive was not pictured";
    if (ChangedPixels(parked, play.LastPicture()) < kDrivenPixels)
        return "held W in the car changed the screen no more than a car standing still";
    // Escape leaves the car (the game's prompt names it); one tap at a
    // time, as a second Escape on foot would give up the soldier.
    if (!play.TapKeyUntilLog("Escape", kLeft, 1, 60))
        return "the soldier did not leave the car";
    return play.Picture("left-the-car") ? "" : "the soldier beside the car was not pictured";
}
