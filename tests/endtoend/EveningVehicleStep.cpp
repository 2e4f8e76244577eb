#include "tests/endtoend/EveningVehicleStep.h"

#include "city/RoadSystem.h"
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
    // laid in a saved world holds no rounds) and the demo's ammunition box.
    // The use key takes the first thing offered, so each lies where nothing
    // else is; the car (below) stands on the road to the north, its reach
    // beginning some 40 units short of its middle.
    struct Box
    {
        int x0, y0, x1, y1;   // in hundredths of the screen
    };

    struct Prop
    {
        const char* element;
        float       x, z;
        float       quatY, quatW;
    };
    const float kPistolX = kSpawnX + 140.0f, kAmmoX = kSpawnX + 190.0f;
    const Prop kProps[] = {
        { "USPPistolPickup", kPistolX, LineZ(kPistolX), 0.0f, 1.0f },
        { "AmmoBox", kAmmoX, LineZ(kAmmoX), 0.0f, 1.0f },
    };
    // The target: a technician on the line, east of the ammunition box, in
    // a slot shared with servers (0 to 917), the only ones that projectiles
    // hit; the world's own entities lie above them. He is shot at from the
    // box.
    const int kTargetSlot = 900;
    const char kTarget[] = "        <Technician ID=\"%d\" Team=\"-1\" PositionX=\"%.1f\" PositionY=\"1524\" "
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
    const char kDamaged[] = "ApplyDamage::[Entity ";
    const int kDriveSeconds = 15;
    const int kWalkSeconds = 90;
    // W held from standstill for kDriveSeconds, once the entry's message
    // is gone: 12 to 84 units along the road seen at two frames a second;
    // a car that does not move, none.
    const float kDrivenUnits = 5.0f;
    // The built road runs 110 units to each side of its centre line; the
    // car's middle, well inside it.
    const float kOnRoad = 80.0f;
    const int kCarGreyFloor = 140, kAsphaltCeiling = 125;
    const Box kCarBox = { 42, 50, 58, 62 }, kAboveCarBox = { 42, 36, 58, 44 };
    const Box kRoadLeftBox = { 5, 70, 30, 88 }, kRoadBelowBox = { 35, 75, 65, 90 };
    // Seen: the car 0.86 to 0.94 of its box and nothing of its grey above
    // it, the asphalt 0.82 to 0.96 of its boxes. The traffic that queues
    // behind the parked car may stand beside the seat's camera and fill the
    // box above the roof (0.97 seen), so that box is printed, not judged.
    const float kCarShare = 0.6f, kRoadShare = 0.7f;
    const Box kEntryBox = { 40, 46, 60, 55 };
    const float kEntryShare = 0.5f;
    const int kSeatedPictures = 30;
    // Some 830 units stepped left at 31 a second of the game's time, which
    // runs slower than the clock at two or three frames a second: 200 s
    // to 220 s seen on a busy machine.
    const int kStrafeSeconds = 420;
    const int kFireSeconds = 60;
    const int kPromptPictures = 15;

    // The car stands on the road nearest to the headquarters (the demo
    // plan's ring road, some 800 units north of the line he walks) and
    // faces along it. He reaches it from the spot he shoots from by
    // stepping left, aimed, so his heading stays: left of a heading 5
    // degrees south of east is 5 degrees east of north (seen: 67 units east
    // over 820 north). The car's middle lies on that line, a little east of
    // the camera's (the soldier stands ahead of his camera), where it
    // crosses the road's centre line.
    const float kShotCameraX = -3090.9f, kShotCameraZ = 7245.9f;
    const float kStepLeftX = -kLineSlope;   // east a unit north
    const float kSoldierAhead = 10.0f;
    const float kNorthReach = 3000.0f;   // how far north of the spot the road is looked for
    const char kPlanFile[] = "City_Vectors.svg";

    struct RoadPlace
    {
        float x = 0.0f, z = 0.0f;
        float alongX = 1.0f, alongZ = 0.0f;   // the road's direction there, eastwards
    };

    // The nearest road's centre line, its samples in order.
    std::vector<D3DXVECTOR3> g_CarRoad;
    RoadPlace                g_CarPlace;

    float DistanceToPiece(float x, float z, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = dx * dx + dz * dz;
        const float t = length > 0.0f ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / length, 0.0f, 1.0f) : 0.0f;
        return std::hypot(x - (a.x + t * dx), z - (a.z + t * dz));
    }

    // How far (x, z) lies from the nearest road's centre line.
    float DistanceToCarRoad(float x, float z)
    {
        float nearest = 1.0e9f;
        for (size_t i = 1; i < g_CarRoad.size(); ++i)
            nearest = std::min(nearest, DistanceToPiece(x, z, g_CarRoad[i - 1], g_CarRoad[i]));
        return nearest;
    }

    // The road whose centre line comes nearest to the headquarters.
    int NearestRoad()
    {
        int road = -1;
        float nearest = 1.0e9f;
        for (size_t r = 0; r < g_RoadPaths.size(); ++r)
            for (const RoadSegment& segment : g_RoadPaths[r].segments)
                for (const D3DXVECTOR3& sample : segment.samples)
                    if (std::hypot(sample.x - kStartX, sample.z - kStartZ) < nearest)
                    {
                        nearest = std::hypot(sample.x - kStartX, sample.z - kStartZ);
                        road = static_cast<int>(r);
                    }
        return road;
    }

    // Reads the tree's road plan as the world start does and finds the
    // car's place on the nearest road; "" or what could not be done.
    std::string FindCarPlace(const std::string& game, RoadPlace* place)
    {
        const fs::path plan = fs::path(game) / "data" / "terrain" / kPlanFile;
        const std::string text = ReadWhole(plan);
        if (text.empty() || !ReadSvgRoadPlan(kPlanFile, text.c_str()))
            return "the tree's road plan " + plan.string() + " did not read";
        const int road = NearestRoad();
        if (road < 0)
            return "the road plan has no road";
        g_CarRoad.clear();
        for (const RoadSegment& segment : g_RoadPaths[road].segments)
            g_CarRoad.insert(g_CarRoad.end(), std::begin(segment.samples), std::end(segment.samples));
        // The step-left line, x = x0 + kStepLeftX (z - z0), against each
        // piece of the centre line.
        const float x0 = kShotCameraX + kSoldierAhead, z0 = kShotCameraZ;
        for (size_t i = 1; i < g_CarRoad.size(); ++i)
        {
            const D3DXVECTOR3& a = g_CarRoad[i - 1];
            const D3DXVECTOR3& b = g_CarRoad[i];
            const float sideA = a.x - x0 - kStepLeftX * (a.z - z0);
            const float sideB = b.x - x0 - kStepLeftX * (b.z - z0);
            if (sideA * sideB > 0.0f || sideA == sideB)
                continue;
            const float t = sideA / (sideA - sideB);
            const float x = a.x + t * (b.x - a.x), z = a.z + t * (b.z - a.z);
            if (z < z0 || z > z0 + kNorthReach)
                continue;
            const float length = std::hypot(b.x - a.x, b.z - a.z);
            const float sign = b.x > a.x ? 1.0f : -1.0f;
            *place = RoadPlace{ x, z, sign * (b.x - a.x) / length, sign * (b.z - a.z) / length };
            g_CarPlace = *place;
            return "";
        }
        return "the road nearest to the headquarters does not pass north of the spot he shoots from";
    }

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
}

std::string PlaceVehicleStepProps(const std::string& game)
{
    const fs::path file = fs::path(game) / "data" / "maps" / "City.xml";
    std::string text = ReadWhole(file);
    if (text.empty())
        return "the tree has no saved world " + file.string();
    RoadPlace road;
    const std::string off = FindCarPlace(game, &road);
    if (!off.empty())
        return off;
    // A vehicle's forward axis is its z axis: turned about the vertical by
    // the angle whose sine and cosine are the road's x and z, it lies along
    // the road, and held W drives it along it (seen: 84 units east).
    const float turn = std::atan2(road.alongX, road.alongZ);
    const Prop car = { "Car", road.x, road.z, std::sin(turn / 2.0f), std::cos(turn / 2.0f) };
    for (const Prop& prop : kProps)
        if (!MoveElement(&text, prop))
            return std::string("the saved world has no ") + prop.element;
    if (!MoveElement(&text, car))
        return "the saved world has no Car";
    const size_t end = text.find("    </EntityList>");
    if (end == std::string::npos)
        return "the saved world has no entity list";
    char target[256];
    std::snprintf(target, sizeof target, kTarget, kTargetSlot, kTargetX, kTargetZ);
    text.insert(end, target);
    std::ofstream(file, std::ios::binary) << text;
    return "";
}

namespace
{
    // The soldier's hits on the target logged before `logs` end: at least
    // one it lived through. "" or what was not logged.
    std::string HitBeforeKill(const std::string& logs, int soldier)
    {
        int hits = 0, survived = 0;
        for (size_t at = logs.find(kDamaged); at != std::string::npos; at = logs.find(kDamaged, at + 1))
        {
            int target = -1, damage = 0, attacker = -1, left = 0;
            if (std::sscanf(logs.c_str() + at + sizeof kDamaged - 1, "%d took %d damage from entity %d; %d health left",
                            &target, &damage, &attacker, &left) != 4 ||
                target != kTargetSlot || attacker != soldier)
                continue;
            std::printf("the target took %d damage, %d health left\n", damage, left);
            ++hits;
            survived += left > 0;
        }
        if (survived > 0)
            return "";
        return "the target took " + std::to_string(hits) + " logged hit(s) from the soldier before the kill, none "
               "that left it alive";
    }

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
        return HitBeforeKill(logs.substr(0, line), soldier);
    }

    // Aiming (the right button, held throughout) keeps his heading: W walks
    // him straight along the line, out of the headquarters, whose offer
    // would take the use key. From there he walks
    // crouched (left Control), slowly enough that the use key, held and
    // acting once a second, finds the pistol and then the ammunition box in
    // reach as he passes them; he stops there and shoots the target, then
    // steps left, upright, to the car on the road to the north, the use key
    // held. "" or what did not happen.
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
        play.Xdo("keyup Control_L keydown a keydown e");
        const bool entered = play.WaitForLog(kEntered, 1, kStrafeSeconds);
        play.Xdo("keyup e keyup a");
        return entered ? "" : "the soldier found no car to enter";
    }
}

namespace
{
    // Where the car stood, from the entry's or the exit's log line: "at (x, z)".
    bool CarAt(const std::string& logs, const std::string& line, float* x, float* z)
    {
        const size_t at = logs.find(line);
        const size_t place = at == std::string::npos ? at : logs.find(" at (", at);
        return place != std::string::npos && std::sscanf(logs.c_str() + place, " at (%f, %f)", x, z) == 2;
    }

    std::string Place(float x, float z)
    {
        char text[64];
        std::snprintf(text, sizeof text, "(%.1f, %.1f)", x, z);
        return text;
    }

    // The drive, from where the log puts the car at the entry and at the
    // exit: both on the road, the second along the road from the first.
    std::string DroveAlongRoad(float x0, float z0, float x1, float z1)
    {
        if (DistanceToCarRoad(x0, z0) > kOnRoad)
            return "the car stood at " + Place(x0, z0) + ", off the road, when he entered it";
        if (DistanceToCarRoad(x1, z1) > kOnRoad)
            return "the drive took the car off the road, to " + Place(x1, z1);
        const float along = (x1 - x0) * g_CarPlace.alongX + (z1 - z0) * g_CarPlace.alongZ;
        const float across = (x1 - x0) * g_CarPlace.alongZ - (z1 - z0) * g_CarPlace.alongX;
        if (std::hypot(along, across) < kDrivenUnits)
            return "held W left the car where it stood, at " + Place(x0, z0);
        if (std::fabs(across) > std::fabs(along) / 2.0f)
            return "held W moved the car from " + Place(x0, z0) + " to " + Place(x1, z1) + ", not along the road";
        return "";
    }

    // Light, nearly colourless: the car's paint as the demo draws it (a
    // grey of about 160), against the asphalt's grey of about 105.
    bool CarGrey(uint32_t p)
    {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return std::min({ r, g, b }) >= kCarGreyFloor && std::max({ r, g, b }) - std::min({ r, g, b }) <= 30;
    }
    bool Dark(uint32_t p)
    {
        return std::max({ (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF }) <= 45;
    }
    bool Asphalt(uint32_t p)
    {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return std::max({ r, g, b }) <= kAsphaltCeiling && std::min({ r, g, b }) >= 60 &&
               std::max({ r, g, b }) - std::min({ r, g, b }) <= 25;
    }
    float Share(const ScreenPicture& p, const Box& box, bool (*match)(uint32_t))
    {
        const int x0 = p.width * box.x0 / 100, x1 = p.width * box.x1 / 100;
        const int y0 = p.height * box.y0 / 100, y1 = p.height * box.y1 / 100;
        return static_cast<float>(CountPixels(p, x0, y0, x1, y1, match)) / static_cast<float>((x1 - x0) * (y1 - y0));
    }
    // At the end of the drive, seated: the car's camera follows it from
    // some 65 units behind, looking at it, so the car fills the middle of the
    // screen with the sky and the far city above its roof, and the road's
    // asphalt lies left of it and below it. Driven onto grass, those would
    // be green; a car not drawn leaves the middle to the far road and the
    // houses.
    std::string CarOnRoadShown(const ScreenPicture& p)
    {
        const float car = Share(p, kCarBox, CarGrey), above = Share(p, kAboveCarBox, CarGrey);
        const float left = Share(p, kRoadLeftBox, Asphalt), below = Share(p, kRoadBelowBox, Asphalt);
        std::printf("from the seat: car %.2f, above it %.2f, road left %.2f, below %.2f\n", car, above, left, below);
        if (car >= kCarShare && left >= kRoadShare && below >= kRoadShare)
            return "";
        char text[192];
        std::snprintf(text, sizeof text,
                      "the car does not show on the road's asphalt in the middle of the screen (car %.2f, "
                      "above it %.2f, road left %.2f, below %.2f)",
                      car, above, left, below);
        return text;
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
    play.Xdo("keyup e keyup w keyup a keyup Control_L mouseup 3");
    if (!walked.empty())
        return walked;
    if (!play.Picture("in-the-car"))
        return "the car was not pictured";
    float parkedX = 0.0f, parkedZ = 0.0f;
    if (!CarAt(play.Logs(), kEntered, &parkedX, &parkedZ))
        return "the entry's log line gave no place of the car";
    // The car takes the throttle once the entry is over and its message
    // ("Entering Car!", a dark box at the screen's middle) gone.
    if (!play.PictureUntil("seated", [](const ScreenPicture& p) { return Share(p, kEntryBox, Dark) < kEntryShare; },
                           kSeatedPictures))
        return "the entry's message stayed on the screen";
    play.HoldKeyFor("w", kDriveSeconds);
    if (!play.Picture("driving"))
        return "the drive was not pictured";
    const ScreenPicture driven = play.LastPicture();
    // Escape leaves the car (the game's prompt names it); one tap at a
    // time, as a second Escape on foot would give up the soldier.
    if (!play.TapKeyUntilLog("Escape", kLeft, 1, 60))
        return "the soldier did not leave the car";
    float leftX = 0.0f, leftZ = 0.0f;
    if (!CarAt(play.Logs(), kLeft, &leftX, &leftZ))
        return "the exit's log line gave no place of the car";
    std::printf("the car stood at %s, %.1f from the road's centre line, and was left at %s, %.1f from it\n",
                Place(parkedX, parkedZ).c_str(), DistanceToCarRoad(parkedX, parkedZ), Place(leftX, leftZ).c_str(),
                DistanceToCarRoad(leftX, leftZ));
    const std::string drive = DroveAlongRoad(parkedX, parkedZ, leftX, leftZ);
    if (!drive.empty())
        return drive;
    const std::string shown = CarOnRoadShown(driven);
    if (!shown.empty())
        return shown;
    return play.Picture("left-the-car") ? "" : "the soldier beside the car was not pictured";
}
