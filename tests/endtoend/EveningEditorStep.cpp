// tests/endtoend/EveningEditorStep.cpp
#include "tests/endtoend/EveningEditorStep.h"

#include "tests/support/GameTree.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

const char kEveningWorldName[] = "Nighthill";

namespace
{
    // The menu bar's order: "File" first, "Entities" fifth. At 800 pixels
    // the bar shows its first ten menus ("Gameplay", "Settings" and "Exit"
    // lie past the screen's edge), so the editor is left with Escape.
    const int kFileMenu = 0, kEntitiesMenu = 4, kMenusShown = 10;
    const int kMenuBarRow = 4;
    // "File Operations" (224 x 208) and "Entity Tool" (450 x 468) open in
    // the screen's middle; their controls lie at these places inside them.
    const int kFileWidth = 224, kFileHeight = 208;
    const ScreenPoint kNameEntry = { 112, 53 };
    const ScreenPoint kLoadButton = { 112, 120 };
    const ScreenPoint kSaveButton = { 112, 151 };
    const int kToolWidth = 450, kToolHeight = 468;
    const ScreenPoint kCloseBox = { -18, 15 };   // from the window's top-right corner
    // The entity's square in the "Top" view, which the placing centres on it.
    const int kEntityReach = 24;
    const char kPlaced[] = "WorldEditor::[Placed entity ";

    int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
    bool NearWhite(uint32_t p) { return Channel(p, 0) >= 200 && Channel(p, 8) >= 200 && Channel(p, 16) >= 200; }
    // A menu's box at rest: grey 60, drawn over the bar's darker grey.
    bool MenuGrey(uint32_t p)
    {
        return std::abs(Channel(p, 16) - 60) <= 12 && std::abs(Channel(p, 8) - 60) <= 12 && std::abs(Channel(p, 0) - 60) <= 12;
    }

    struct Span
    {
        int left, right;
        ScreenPoint Middle() const { return { (left + right) / 2, 8 }; }
    };

    // The menus' boxes along the bar, read from the picture.
    std::vector<Span> MenuBoxes(const ScreenPicture& picture)
    {
        std::vector<Span> boxes;
        int start = -1;
        for (int x = 0; x <= picture.width; ++x)
        {
            const bool grey = x < picture.width && MenuGrey(picture.At(x, kMenuBarRow));
            if (grey && start < 0)
                start = x;
            if (!grey && start >= 0)
            {
                if (x - start >= 12)
                    boxes.push_back({ start, x - 1 });
                start = -1;
            }
        }
        return boxes;
    }

    struct EditorRun
    {
        CScriptedGame&            play;
        const std::string&        game;
        const EditorStepSettings& settings;
        std::vector<Span>         menus;
        ScreenPicture             last;     // the last editor picture
        int                       kept = 0;

        ScreenPoint Inside(int width, int height, ScreenPoint p) const
        {
            return { settings.width / 2 - width / 2 + p.x, settings.height / 2 - height / 2 + p.y };
        }
        ScreenPoint TopViewMiddle() const { return { settings.width * 3 / 4, settings.height / 4 }; }
        fs::path SavedWorld() const { return fs::path(game) / "data" / "maps" / (std::string(kEveningWorldName) + ".xml"); }
    };

    bool NearBlack(uint32_t p) { return Channel(p, 0) <= 24 && Channel(p, 8) <= 24 && Channel(p, 16) <= 24; }

    // The editor's screenshot key writes "WorldEditor_Screenshot<n>" under
    // the next unused number, once a frame while it is held: the key is
    // held until a new file is there, and the newest is read once whole.
    int EditorShotCount(const fs::path& folder)
    {
        int count = 0;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
            count += entry.path().filename().string().rfind("WorldEditor_Screenshot", 0) == 0 ? 1 : 0;
        return count;
    }

    bool EditorPicture(EditorRun& run, const std::string& step)
    {
        CScriptedGame& play = run.play;
        const fs::path folder = fs::path(run.game) / "data" / "screenshots";
        const int before = EditorShotCount(folder);
        bool taken = false;
        for (int hold = 2; !taken && hold <= 16 && !play.Ended(); hold *= 2)
        {
            play.Xdo("keydown F5");
            taken = WaitFor(hold, [&] { return play.Ended() || EditorShotCount(folder) > before; }) && !play.Ended();
            play.Xdo("keyup F5");
            taken = taken || (WaitFor(hold, [&] { return play.Ended() || EditorShotCount(folder) > before; }) && !play.Ended());
        }
        const fs::path file = folder / ("WorldEditor_Screenshot" + std::to_string(EditorShotCount(folder) - 1) + ".bmp");
        if (!taken || !WaitFor(30, [&] { play.Ended(); return !ReadScreenPicture(ReadWhole(file)).Empty(); }))
            return false;
        run.last = ReadScreenPicture(ReadWhole(file));
        char name[96];
        std::snprintf(name, sizeof name, "editor-%02d-%s.bmp", ++run.kept, step.c_str());
        std::error_code ignored;
        fs::copy_file(file, run.settings.pictures / name, fs::copy_options::overwrite_existing, ignored);
        return true;
    }

    // Pictures until one shows more than the fade's black.
    bool EditorPictureShowing(EditorRun& run, const std::string& step)
    {
        for (int attempt = 0; attempt < run.settings.fadeAttempts; ++attempt)
        {
            if (!EditorPicture(run, step))
                return false;
            const int black = CountPixels(run.last, 0, 0, run.last.width, run.last.height, NearBlack);
            if (black < run.last.width * run.last.height / 2)
                return true;
        }
        return false;
    }

    // A button that acts on its release: held until a frame has pictured
    // the press, then let go, and pictured again.
    bool ClickEditorButton(EditorRun& run, ScreenPoint p, const std::string& step)
    {
        run.play.MoveTo(p);
        run.play.Xdo("mousedown 1");
        const bool pressed = EditorPicture(run, step + "-pressed");
        run.play.Xdo("mouseup 1");
        return pressed && EditorPicture(run, step);
    }

    // "WORLD EDITOR" chosen, the editor's world start waited for, and the
    // editor pictured with its menu bar.
    std::string ShowEditor(EditorRun& run, const std::string& step)
    {
        CScriptedGame& play = run.play;
        const int begun = play.Count(run.settings.worldStartBegun), worlds = play.Count(run.settings.worldStarted);
        if (!run.settings.openEditor())
            return "\"WORLD EDITOR\" did not open the editor";
        // The editor may start its world a moment later.
        if (play.WaitForLog(run.settings.worldStartBegun, begun + 1, 20) &&
            !play.WaitForLog(run.settings.worldStarted, worlds + 1, run.settings.worldStartSeconds))
            return "the editor's world did not start";
        if (!EditorPictureShowing(run, step))
            return "the editor was not pictured (or stayed black)";
        // The menu bar along the top edge: its thirteen boxes and their white captions.
        const int captions = CountPixels(run.last, 0, 0, run.settings.width, 18, NearWhite);
        run.menus = MenuBoxes(run.last);
        std::printf("editor: %zu menu boxes, %d white caption pixels on the bar\n", run.menus.size(), captions);
        if (captions < 100 || run.menus.size() < kMenusShown)
            return "the editor's menu bar did not show its menus";
        return "";
    }

    // A menu of the bar is held until the window it opens is logged open.
    bool OpenMenu(EditorRun& run, int menu, const std::string& title)
    {
        const std::string opened = ": " + title + "]";
        const bool seen = run.play.HoldUntilLog(run.menus[menu].Middle(), opened, run.play.Count(opened) + 1);
        run.play.MoveTo({ run.settings.width - 4, run.settings.height / 2 });
        return seen;
    }

    struct PlacedEntity
    {
        int   type = -1;
        float x = 0.0f, z = 0.0f;
        int   savedEntities = 0;   // the entities the saved world file holds
    };

    std::string PlaceEntity(EditorRun& run, PlacedEntity* placed)
    {
        CScriptedGame& play = run.play;
        if (!OpenMenu(run, kEntitiesMenu, "Entity Tool"))
            return "\"Entities\" did not open the Entity Tool";
        // The pointer over the "Top" view beside the tool's window: INSERT
        // places there, and the views then centre on the new entity.
        const int placedBefore = play.Count(kPlaced);
        play.MoveTo({ run.settings.width - 60, run.settings.height / 4 });
        play.Xdo("keydown Insert");
        const bool inserted = play.WaitForLog(kPlaced, placedBefore + 1);
        play.Xdo("keyup Insert");
        if (!inserted)
            return "INSERT placed no entity";
        const std::string logs = play.Logs();
        std::smatch found;
        const std::regex placedLine(
            R"(WorldEditor::\[Placed entity \d+ of type (\d+) at (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)\])");
        std::string::const_iterator from = logs.begin();
        std::smatch last;
        while (std::regex_search(from, logs.end(), found, placedLine))
        {
            last = found;
            from = found.suffix().first;
        }
        if (last.empty())
            return "the placed entity's position was not logged";
        placed->type = std::stoi(last[1].str());
        placed->x = std::stof(last[2].str());
        placed->z = std::stof(last[4].str());
        // The tool's window closed by its close box, so the "Top" view shows the entity.
        const ScreenPoint corner = run.Inside(kToolWidth, kToolHeight, { kToolWidth, 0 });
        if (!ClickEditorButton(run, { corner.x + kCloseBox.x, corner.y + kCloseBox.y }, "entity-tool-closed"))
            return "closing the Entity Tool was not pictured";
        play.MoveTo({ run.settings.width - 4, run.settings.height / 2 });
        if (!EditorPicture(run, "entity-placed"))
            return "the placed entity was not pictured";
        return "";
    }

    // "File", the world's name typed over the one shown, and a button of
    // "File Operations" pressed.
    bool FileButton(EditorRun& run, ScreenPoint button, const std::string& step)
    {
        CScriptedGame& play = run.play;
        if (!OpenMenu(run, kFileMenu, "File Operations"))
            return false;
        if (!ClickEditorButton(run, run.Inside(kFileWidth, kFileHeight, kNameEntry), step + "-name"))
            return false;
        play.Xdo("key --delay 60 --repeat 40 BackSpace");
        play.TypeText(kEveningWorldName);
        return ClickEditorButton(run, run.Inside(kFileWidth, kFileHeight, button), step);
    }

    std::string SaveWorld(EditorRun& run, PlacedEntity* placed)
    {
        CScriptedGame& play = run.play;
        if (fs::exists(run.SavedWorld()))
            return "the demo tree already holds a world named " + std::string(kEveningWorldName);
        const std::string saved = std::string("SAVED World state 'data\\maps\\") + kEveningWorldName + ".xml'!";
        if (!FileButton(run, kSaveButton, "save-world") || !play.WaitForLog(saved))
            return "\"Save Current World\" did not save the world";
        const std::string file = ReadWhole(run.SavedWorld());
        const std::string where = SavedEntityNear(file, placed->x, placed->z);
        if (where.empty())
            return "the saved world file holds no entity where it was placed";
        const std::regex entity(R"(\sPositionX=")");
        placed->savedEntities =
            static_cast<int>(std::distance(std::sregex_iterator(file.begin(), file.end(), entity), std::sregex_iterator()));
        std::printf("editor: the saved world holds %d entities, the placed one at %s\n", placed->savedEntities,
                    where.c_str());
        return "";
    }

    // The load's own lines since its last start: the entities it found.
    std::string LoadedEntitiesProblem(const std::string& logs, const PlacedEntity& placed)
    {
        const std::string loaded = std::string("LOADED World State from 'data\\maps\\") + kEveningWorldName + ".xml'! ( ";
        const size_t end = logs.rfind(loaded);
        const size_t begin = logs.rfind("Loading World State from '", end);
        if (end == std::string::npos || begin == std::string::npos)
            return "the load's lines were not logged";
        const int count = std::atoi(logs.c_str() + end + loaded.size());
        const std::string type = "(TypeID " + std::to_string(placed.type) + ")!";
        const bool found = logs.find(type, begin) < end;
        std::printf("editor: the load found %d entities (the save wrote %d); the placed type %d %s\n", count,
                    placed.savedEntities, placed.type, found ? "among them" : "missing");
        if (count != placed.savedEntities)
            return "the load found " + std::to_string(count) + " entities where the save wrote " +
                   std::to_string(placed.savedEntities);
        return found ? "" : "the load found no entity of the placed type";
    }

    // Pixels of the square around p that differ between two pictures.
    int SquareChanged(const ScreenPicture& a, const ScreenPicture& b, ScreenPoint p)
    {
        if (a.Empty() || b.Empty() || !SquareInside(a, p.x, p.y, kEntityReach) || !SquareInside(b, p.x, p.y, kEntityReach))
            return -1;
        return ChangedBetween(a, p.x, p.y, b, p.x, p.y, kEntityReach, 60);
    }

    // In the restarted game's editor: "Load Existing World" with the saved
    // name brings the placed entity back, in the log and in the "Top" view.
    // A fresh start's views look down on the world's centre at one unit a
    // pixel, so the entity shows at its place's pixel; a square as far the
    // other side of the view's middle shows where nothing came.
    std::string LoadAfterRestart(EditorRun& run, const PlacedEntity& placed)
    {
        CScriptedGame& play = run.play;
        const ScreenPoint middle = run.TopViewMiddle();
        const ScreenPoint at = { middle.x + static_cast<int>(std::lround(placed.x)),
                                 middle.y - static_cast<int>(std::lround(placed.z)) };
        const ScreenPoint across = { 2 * middle.x - at.x, at.y };
        const int w = run.settings.width, h = run.settings.height;
        if (at.x < w / 2 + kEntityReach || at.x >= w - kEntityReach || at.y < kEntityReach || at.y >= h / 2 - kEntityReach)
            return "the placed entity lies outside a fresh start's \"Top\" view";
        play.MoveTo({ w - 4, h / 2 });
        if (!EditorPicture(run, "before-load"))
            return "the restarted editor was not pictured before the load";
        const ScreenPicture before = run.last;
        const std::string loaded = std::string("LOADED World State from 'data\\maps\\") + kEveningWorldName + ".xml'!";
        const int loads = play.Count(loaded);
        if (!FileButton(run, kLoadButton, "load-world") || !play.WaitForLog(loaded, loads + 1))
            return "\"Load Existing World\" did not load the saved world";
        const std::string logged = LoadedEntitiesProblem(play.Logs(), placed);
        if (!logged.empty())
            return logged;
        play.MoveTo({ w - 4, h / 2 });
        if (!EditorPicture(run, "world-loaded"))
            return "the loaded world was not pictured";
        const int came = SquareChanged(before, run.last, at), elsewhere = SquareChanged(before, run.last, across);
        std::printf("editor: the load changed %d pixels around the entity's place (%d, %d), %d around (%d, %d)\n", came,
                    at.x, at.y, elsewhere, across.x, across.y);
        if (came < 12 || elsewhere > came / 4)
            return "the \"Top\" view of the restarted game does not show the loaded entity where it was placed";
        return "";
    }

    std::string LeaveEditor(EditorRun& run)
    {
        CScriptedGame& play = run.play;
        const int before = play.Count("Finished entering Main Menu...");
        if (!play.HoldKeyUntilLog("Escape", "Finished entering Main Menu...", before + 1))
            return "Escape did not leave the editor for the main menu";
        play.MoveTo({ 6, run.settings.height - 6 });
        return play.PictureUntil("main-menu-after-editor", run.settings.mainMenuShows, run.settings.pictureAttempts)
                   ? ""
                   : "the main menu did not show after the editor";
    }
}

std::string SavedEntityNear(const std::string& worldFile, float x, float z)
{
    const std::regex entity(R"re(PositionX="(-?[0-9.eE+-]+)" PositionY="(-?[0-9.eE+-]+)" PositionZ="(-?[0-9.eE+-]+)")re");
    for (auto it = std::sregex_iterator(worldFile.begin(), worldFile.end(), entity); it != std::sregex_iterator(); ++it)
    {
        const float ex = std::strtof((*it)[1].str().c_str(), nullptr);
        const float ez = std::strtof((*it)[3].str().c_str(), nullptr);
        if (std::fabs(ex - x) <= 1.0f && std::fabs(ez - z) <= 1.0f)
            return (*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str();
    }
    return "";
}

std::string PlayEditorStep(CScriptedGame& play, const std::string& game, const EditorStepSettings& settings)
{
    EditorRun run{ play, game, settings, {}, {}, 0 };
    PlacedEntity placed;
    std::string problem = ShowEditor(run, "editor");
    if (problem.empty())
        problem = PlaceEntity(run, &placed);
    if (problem.empty())
        problem = SaveWorld(run, &placed);
    if (problem.empty())
        problem = LeaveEditor(run);
    if (problem.empty())
        problem = settings.restartGame();
    if (problem.empty())
        problem = ShowEditor(run, "editor-restarted");
    if (problem.empty())
        problem = LoadAfterRestart(run, placed);
    if (problem.empty())
        problem = LeaveEditor(run);
    return problem;
}
