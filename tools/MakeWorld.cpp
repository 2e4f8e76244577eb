// tools/MakeWorld.cpp
//
// Makes the demo tree's saved world "City" ("data\maps\City.xml"), which the
// world start loads, and puts the gameplay texts where the game reads them
// (the game root, beside the program's other start-up files).
//
// The world is written by the game's own writer (SaveWorldState), so its
// form is always the one the loader reads, and its entities are named by
// the identifiers of the demo entity set (tools/fixtures/EntitySet.h). It
// names the campaign "data\maps\CityCampaign.xml" (a text source in data/)
// and carries that campaign's world triggers.
//
// Where things stand follows the demo road plan (data\terrain\City_Vectors.svg):
// the plan's centre is the world's origin, streets run every 2400 units each
// way, and the double block north-west of the centre (x -4800 to 0, z 2400 to
// 4800) is the park, left open by the roads. So the pick-ups and two parked
// cars stand on the pavements of the centre crossing, clear of the 110-unit
// roadway; a fountain stands on the green south-east of the crossing, in
// front of a round's starting soldier; the headquarters, the capture point
// and the campaign's gate stand in the park; the teams gather at the west
// and east ends of the middle east-west street. The ground is at height
// 1523.5. The entities take local slots (from 960, the fixtures from 959
// down), so that a server's shared slots stay free.
//
// Usage: MakeWorld <source root> <game root>. The exit code is 0 only when
// the world was written and reads back whole, and the campaign it names
// loads and holds a trigger for each of its world triggers.
#include "entities/EntityDescription.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/EntitySet.h"
#include "world/Campaign.h"
#include "world/SavedWorldState.h"
#include "world/WorldTriggers.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
    const float kGround = 1523.5f;
    const int16_t kFirstSlot = 960;
    const char* const kCampaignFile = "data\\maps\\CityCampaign.xml";
    const char* const kTextsFile = "GameplayTextStrings.dat";

    struct Placement
    {
        const char* identifier;
        float       x, y, z;      // y above the ground
        float       heading;      // degrees about the vertical
        uint8_t     team;
    };

    const Placement kPlacements[] = {
        // The centre crossing's pavements: supplies on the east side, arms on the west.
        { "MedicKit", 95.0f, 0.5f, 300.0f, 0.0f, 255 },
        { "AmmoBox", 95.0f, 0.5f, 360.0f, 0.0f, 255 },
        { "M4RiflePickup", -95.0f, 0.5f, 300.0f, 90.0f, 255 },
        { "USPPistolPickup", -95.0f, 0.5f, 360.0f, 90.0f, 255 },
        { "BriefcaseMoney", -95.0f, 0.5f, -300.0f, 0.0f, 255 },
        // Two cars parked at the kerb of the north-south street, facing along it.
        { "Car", 80.0f, 2.5f, 700.0f, 0.0f, 255 },
        { "Taxi", -80.0f, 2.5f, 900.0f, 180.0f, 255 },
        // The park: both headquarters and the capture point between them.
        { "VigilanteHQ", -3600.0f, 0.0f, 3600.0f, 180.0f, 255 },
        { "GangHQ", -1200.0f, 0.0f, 3900.0f, 180.0f, 255 },
        { "CapturePoint", -2400.0f, 0.0f, 3600.0f, 0.0f, 255 },
    };

    // The streets' fixtures take the local slots just below the entities'
    // (from 959 down), so that the entities above keep theirs (from 960)
    // and the slot after them stays free. A fountain stands on the green east of the street
    // where a round's soldier starts (0, -530), ahead of him and a little
    // to his left.
    const int16_t kFirstFixtureSlot = kFirstSlot - 1;
    const Placement kFixtures[] = {
        { "Fountain", 125.0f, 0.0f, -495.0f, 0.0f, 255 },
    };

    struct TriggerPlacement
    {
        const char* name;         // the campaign trigger it fires
        float       x, y, z;
        float       halfX, halfY, halfZ;
    };

    const TriggerPlacement kTriggers[] = {
        { "BankCorner", 95.0f, 20.0f, 330.0f, 60.0f, 20.0f, 80.0f },
        { "CarPark", 0.0f, 20.0f, 800.0f, 150.0f, 20.0f, 150.0f },
        { "ParkGate", -2400.0f, 20.0f, 2500.0f, 120.0f, 20.0f, 60.0f },
        { "HeadquartersDoor", -3600.0f, 20.0f, 3350.0f, 100.0f, 20.0f, 60.0f },
    };

    // The description list by the entity set's identifiers, so that the
    // writer names each type as the game's description file does.
    void ListEntitySet()
    {
        g_EntityDescriptions.clear();
        for (int type = 0; type < kEntitySetTypes; ++type)
        {
            EntityDescription description;
            description.Identifier = GetEntitySetRow(type).identifier;
            AddEntityDescription(description);
        }
    }

    bool AddPlacement(SavedWorldState* state, const Placement& p, int16_t slot)
    {
        const int32_t type = FindEntityDescriptionIndex(p.identifier);
        if (type < 0)
        {
            std::fprintf(stderr, "MakeWorld: the entity set has no type '%s'\n", p.identifier);
            return false;
        }
        WorldStateEntity entry;
        entry.Slot = slot;
        entry.Type = static_cast<uint16_t>(type);
        entry.Position = D3DXVECTOR3(p.x, kGround + p.y, p.z);
        D3DXQuaternionRotationYawPitchRoll(&entry.Rotation, p.heading * 3.14159265f / 180.0f, 0.0f, 0.0f);
        entry.Team = p.team;
        state->Entities.push_back(entry);
        return true;
    }

    void SetSettings(SavedWorldState* s)
    {
        s->StateName = "City";
        s->EntityDescriptionFile.FileName = "data\\EntityDescriptions.xml";
        s->BinaryWorldFile.FileName = "data\\maps\\City.bin";
        s->GameplayDefinitionFile.FileName = kCampaignFile;
        s->CameraPosition = D3DXVECTOR3(0.0f, kGround + 80.0f, -600.0f);
        D3DXMatrixIdentity(&s->ViewMatrix);
        D3DXMatrixIdentity(&s->ProjMatrix);
        s->BlueTeamSpawn = D3DXVECTOR3(-4800.0f, kGround, 0.0f);
        s->BlueTeamSpawnSize = 20.0f;
        s->RedTeamSpawn = D3DXVECTOR3(4800.0f, kGround, 0.0f);
        s->RedTeamSpawnSize = 20.0f;
        s->TerrainMaxElevation = 41.44f;
        s->TerrainSkirtYOffset = 0.0f;
        s->SVGRoadScale = 800.0f;
        s->SVGRoadTranslateX = -16.872f;
        s->SVGRoadTranslateY = -16.1322f;
        s->CoverageMaxYAngle = 360.0f;
        s->EnvironmentSetting = 0;
        s->HasWaterPlane = true;
        s->DynamicTimeOfDay = true;
        s->WaterHeight = 1050.0f;
        s->FogDistance = 40000.0f;
        s->ControlledEntityIndex = -1;
    }

    void AddTriggers()
    {
        ClearWorldTriggers();
        for (const TriggerPlacement& t : kTriggers)
        {
            D3DXMATRIX transform;
            D3DXMatrixTranslation(&transform, t.x, kGround + t.y, t.z);
            AddWorldTrigger(InitWorldTrigger(t.name, transform, D3DXVECTOR3(t.halfX, t.halfY, t.halfZ)));
        }
    }

    // The texts are read from the game root; the tree's data folder gets
    // only a stray copy, which goes.
    bool PlaceGameplayTexts(const std::string& sourceRoot, const std::string& gameRoot)
    {
        std::ifstream in(sourceRoot + "/data/" + kTextsFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::ofstream out(gameRoot + "/" + kTextsFile, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.close();
        if (!in || !out || text.str().empty())
        {
            std::fprintf(stderr, "MakeWorld: could not copy %s into %s\n", kTextsFile, gameRoot.c_str());
            return false;
        }
        std::remove((gameRoot + "/data/" + kTextsFile).c_str());
        return true;
    }

    bool ReadsBack(const SavedWorldState& written)
    {
        SavedWorldState loaded;
        if (!LoadWorldState(nullptr, &loaded) || loaded.Entities.size() != written.Entities.size() ||
            GetWorldTriggerCount() != static_cast<int32_t>(sizeof(kTriggers) / sizeof(kTriggers[0])) ||
            loaded.GameplayDefinitionFile.FileName != kCampaignFile)
        {
            std::fprintf(stderr, "MakeWorld: %s does not read back whole\n", GetWorldStatePath().c_str());
            return false;
        }
        return true;
    }

    // Every world trigger fires a trigger of the campaign the world names.
    bool CampaignKnowsTheTriggers()
    {
        ResetCampaign(&g_Campaign);
        if (!LoadCampaignFile(kCampaignFile))
        {
            std::fprintf(stderr, "MakeWorld: the campaign %s does not load\n", kCampaignFile);
            return false;
        }
        for (const TriggerPlacement& t : kTriggers)
        {
            TriggerRef ref;
            if (!FindTriggerDefinition(t.name, &g_Campaign, &ref))
            {
                std::fprintf(stderr, "MakeWorld: the campaign has no trigger '%s'\n", t.name);
                return false;
            }
        }
        return true;
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeWorld <source root> <game root>\n");
        return 2;
    }
    sys::SetDataRoot(argv[2]);
    ListEntitySet();
    SetCurrentWorldName("City");
    SavedWorldState state;
    SetSettings(&state);
    int16_t slot = kFirstSlot;
    for (const Placement& p : kPlacements)
        if (!AddPlacement(&state, p, slot++))
            return 1;
    slot = kFirstFixtureSlot;
    for (const Placement& p : kFixtures)
        if (!AddPlacement(&state, p, slot--))
            return 1;
    AddTriggers();
    if (!SaveWorldState(nullptr, &state) || !ReadsBack(state) || !CampaignKnowsTheTriggers())
        return 1;
    if (!PlaceGameplayTexts(argv[1], argv[2]))
        return 1;
    std::printf("MakeWorld: wrote %s with %d entities and %d triggers\n", GetWorldStatePath().c_str(),
                static_cast<int>(state.Entities.size()), GetWorldTriggerCount());
    return 0;
}
