#include "tests/endtoend/EveningVehicleStep.h"

#include "tests/support/GameTree.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/ScriptedGame.h"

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
    // building, which the world start logs as it places it. He faces west
    // along the street there.
    const float kStartX = -3259.25f, kStartZ = 7265.25f;
    const char kHqPlaced[] = "Placed Vigilante HQ Building @ procedural building index ";
    // The props' places in front of him (west is -x).
    struct Prop
    {
        const char* element;
        float       x, z;
    };
    const Prop kProps[] = {
        { "USPPistolPickup", kStartX - 30.0f, kStartZ },
        { "Car", kStartX - 90.0f, kStartZ },
    };
    // The target: a technician on the pavement ahead, in the world's next free slot.
    const char kTarget[] = "        <Technician ID=\"970\" Team=\"-1\" PositionX=\"%.1f\" PositionY=\"1524\" "
                           "PositionZ=\"%.1f\" QuatX=\"0\" QuatY=\"0\" QuatZ=\"0\" QuatW=\"1\" />\n";
    const float kTargetX = kStartX - 300.0f, kTargetZ = kStartZ + 40.0f;
    const float kPropsReach = 150.0f;   // the props stand this close to the logged start

    const char kEntered[] = "EnterVehicle::[Entity ";
    const char kLeft[] = "ExitVehicle::[Entity ";
    const char kKilled[] = "Killing entity '";
    const int kDriveSeconds = 6;
    const int kFireSeconds = 20;

    // Rewrites the Position attributes of the world file's first element of that name.
    bool MoveElement(std::string* text, const Prop& prop)
    {
        const std::regex element("<" + std::string(prop.element) + " ([^>]*)PositionX=\"[-0-9.e]+\"([^>]*)PositionZ=\"[-0-9.e]+\"");
        std::smatch found;
        if (!std::regex_search(*text, found, element))
            return false;
        char place[96];
        std::snprintf(place, sizeof place, "PositionX=\"%.1f\"%sPositionZ=\"%.1f\"", prop.x, found[2].str().c_str(), prop.z);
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

    // Holds `walk` and taps `use` (the interaction key) until the log holds
    // `text`: the soldier walks on until what he meets offers its use.
    bool WalkUntil(CScriptedGame& play, const std::string& walk, const std::string& text, const std::string& use)
    {
        play.Xdo("keydown " + walk);
        bool seen = false;
        for (int tap = 0; tap < 20 && !seen; ++tap)
        {
            play.Xdo("key --delay 300 " + use);
            seen = play.WaitForLog(text, 1, 2);
        }
        play.Xdo("keyup " + walk);
        return seen;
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

std::string PlayVehicleStep(CScriptedGame& play, int width, int height)
{
    const std::string moved = StartMoved(play);
    if (!moved.empty())
        return moved;
    (void)height;
    (void)width;
    if (!play.Picture("on-foot"))
        return "the soldier on foot was not pictured";
    if (!WalkUntil(play, "w", kEntered, "e"))
        return "the soldier found no car to enter";
    if (!play.Picture("in-the-car"))
        return "the car was not pictured";
    const ScreenPicture parked = play.LastPicture();
    play.HoldKeyFor("w", kDriveSeconds);
    if (!play.Picture("driving"))
        return "the drive was not pictured";
    if (ChangedPixels(parked, play.LastPicture()) < 5000)
        return "driving the car changed nothing on the screen";
    if (!play.HoldKeyUntilLog("e", kLeft))
        return "the soldier did not leave the car";
    if (!play.Picture("left-the-car"))
        return "the soldier beside the car was not pictured";
    const int killed = play.Count(kKilled);
    play.Xdo("mousedown 3");
    play.Xdo("mousedown 1");
    const bool hit = play.WaitForLog(kKilled, killed + 1, kFireSeconds);
    play.Xdo("mouseup 1");
    play.Xdo("mouseup 3");
    if (!play.Picture("fired"))
        return "the shots were not pictured";
    return hit ? "" : "the soldier's shots brought no target down";
}
