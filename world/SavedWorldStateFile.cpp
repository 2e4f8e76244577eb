// The saved world's XML form: SaveWorldState and LoadWorldState.
#include "world/SavedWorldState.h"

#include "engine/Console.h"
#include "engine/DataFile.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "platform/system/Paths.h"
#include "terrain/Terrain.h"
#include "world/DataTreePaths.h"
#include "world/FileDigests.h"
#include "world/WorldTriggers.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstring>


namespace
{
    // Writes the sixteen elements in row order, each with %f and a trailing space; %f keeps six
    // decimals, so 0.0000001 is written as 0.000000.
    std::string MatrixText(const D3DXMATRIX& matrix)
    {
        std::string text;
        char number[64];
        for (int i = 0; i < 16; ++i)
        {
            // i / 4 is the row and i % 4 the column; for example, i = 6 gives m[1][2].
            std::snprintf(number, sizeof(number), "%f ", matrix.m[i / 4][i % 4]);
            text += number;
        }
        return text;
    }

    void DigestFile(SavedWorldFileBlock* block)
    {
        // The text is zeroed first, so a name outside the data tree is saved with an all-zero
        // digest text.
        std::memset(block->FileMD5, 0, sizeof(block->FileMD5));
        if (!IsDataTreeFileName(block->FileName.c_str(), "CSavedWorldState"))
            return;
        GetFileMd5Text(&block->Md5, block->FileName.c_str(), block->FileMD5);
    }

    void WriteHeader(TiXmlElement* header, const SavedWorldState& s)
    {
        header->SetAttribute("StateName", s.StateName.c_str());
        header->SetAttribute("EntityDescriptionFileName", s.EntityDescriptionFile.FileName.c_str());
        header->SetAttribute("EntityDescriptionFileMD5", s.EntityDescriptionFile.FileMD5);
        header->SetAttribute("BinaryWorldFileName", s.BinaryWorldFile.FileName.c_str());
        header->SetAttribute("BinaryWorldFileMD5", s.BinaryWorldFile.FileMD5);
        header->SetAttribute("GameplayDefinitionFileName", s.GameplayDefinitionFile.FileName.c_str());
        header->SetAttribute("GameplayDefinitionFileMD5", s.GameplayDefinitionFile.FileMD5);
        // The weather type and the controlled index are written as plain integers; on load, each
        // passes its own range check before it is taken.
        header->SetAttribute("EnvironmentSetting", s.EnvironmentSetting);
        // Booleans go out as 1 or 0, which ReadBool reads back through QueryBoolAttribute.
        header->SetAttribute("IsIndoorLevel", s.IsIndoorLevel ? 1 : 0);
        header->SetAttribute("IsArenaLevel", s.IsArenaLevel ? 1 : 0);
        header->SetAttribute("HasWaterPlane", s.HasWaterPlane ? 1 : 0);
        header->SetAttribute("DynamicTimeOfDay", s.DynamicTimeOfDay ? 1 : 0);
        header->SetAttribute("ClipCenterTerrainCircle", s.ClipCenterTerrainCircle ? 1 : 0);
        // Floats are written through SetDoubleAttribute; on load, ReadFloat refuses any value that
        // is not finite or whose magnitude exceeds 3.0e38.
        header->SetDoubleAttribute("WaterHeight", s.WaterHeight);
        header->SetDoubleAttribute("FogDistance", s.FogDistance);
        header->SetAttribute("ControlledEntityIndex", s.ControlledEntityIndex);
        header->SetDoubleAttribute("Timestamp", s.Timestamp);
        header->SetDoubleAttribute("CameraPositionX", s.CameraPosition.x);
        header->SetDoubleAttribute("CameraPositionY", s.CameraPosition.y);
        header->SetDoubleAttribute("CameraPositionZ", s.CameraPosition.z);
        header->SetAttribute("ViewMatrix", MatrixText(s.ViewMatrix).c_str());
        header->SetAttribute("ProjMatrix", MatrixText(s.ProjMatrix).c_str());
        header->SetDoubleAttribute("TerrainMaxElevation", s.TerrainMaxElevation);
        header->SetDoubleAttribute("TerrainSkirtYOffset", s.TerrainSkirtYOffset);
        header->SetDoubleAttribute("SVGRoadScale", s.SVGRoadScale);
        header->SetDoubleAttribute("SVGRoadTranslateX", s.SVGRoadTranslateX);
        header->SetDoubleAttribute("SVGRoadTranslateY", s.SVGRoadTranslateY);
        header->SetDoubleAttribute("BlueTeamSpawnX", s.BlueTeamSpawn.x);
        header->SetDoubleAttribute("BlueTeamSpawnY", s.BlueTeamSpawn.y);
        header->SetDoubleAttribute("BlueTeamSpawnZ", s.BlueTeamSpawn.z);
        header->SetDoubleAttribute("BlueTeamSpawnSize", s.BlueTeamSpawnSize);
        header->SetDoubleAttribute("RedTeamSpawnX", s.RedTeamSpawn.x);
        header->SetDoubleAttribute("RedTeamSpawnY", s.RedTeamSpawn.y);
        header->SetDoubleAttribute("RedTeamSpawnZ", s.RedTeamSpawn.z);
        header->SetDoubleAttribute("RedTeamSpawnSize", s.RedTeamSpawnSize);
    }

    void WriteEntities(TiXmlElement* list, const SavedWorldState& s)
    {
        for (const WorldStateEntity& entry : s.Entities)
        {
            // An entry whose type has no description is not written, because the element's name is
            // the type's identifier. The loader maps that identifier back with
            // FindEntityDescriptionIndex.
            if (entry.Type >= g_EntityDescriptions.size())
                continue;
            TiXmlElement element(g_EntityDescriptions[entry.Type].Identifier.c_str());
            element.SetAttribute("ID", static_cast<uint16_t>(entry.Slot));
            // Team goes out through int8_t, so the "none" team 255 is written as -1, and
            // ReadEntity's uint8_t cast turns -1 back into 255.
            element.SetAttribute("Team", static_cast<int8_t>(entry.Team));
            element.SetDoubleAttribute("PositionX", entry.Position.x);
            element.SetDoubleAttribute("PositionY", entry.Position.y);
            element.SetDoubleAttribute("PositionZ", entry.Position.z);
            element.SetDoubleAttribute("QuatX", entry.Rotation.x);
            element.SetDoubleAttribute("QuatY", entry.Rotation.y);
            element.SetDoubleAttribute("QuatZ", entry.Rotation.z);
            element.SetDoubleAttribute("QuatW", entry.Rotation.w);
            // InsertEndChild copies the element, so the local can be rebuilt on each pass.
            list->InsertEndChild(element);
        }
    }

    void WriteCoverage(TiXmlElement* coverage, const SavedWorldState& s)
    {
        coverage->SetAttribute("CoverageDensity", s.CoverageDensity);
        coverage->SetAttribute("CoverageBaseType", s.CoverageBaseType);
        coverage->SetDoubleAttribute("CoverageMinYAngle", s.CoverageMinYAngle);
        coverage->SetDoubleAttribute("CoverageMaxYAngle", s.CoverageMaxYAngle);
        coverage->SetAttribute("CoverageImposterTextureType", s.CoverageImposterTextureType);
    }

    void WriteTriggers(TiXmlElement* triggers)
    {
        // Sixteen characters hold the longest name, Mat_15, with its terminator.
        char name[16];
        for (int32_t i = 0; i < GetWorldTriggerCount(); ++i)
        {
            const WorldTrigger* trigger = GetWorldTrigger(i);
            TiXmlElement element("Trigger");
            element.SetAttribute("Name", trigger->m_Name.c_str());
            element.SetDoubleAttribute("ExtentX", trigger->m_Extents.x);
            element.SetDoubleAttribute("ExtentY", trigger->m_Extents.y);
            element.SetDoubleAttribute("ExtentZ", trigger->m_Extents.z);
            // Uses the same layout as MatrixText: m / 4 is the row and m % 4 the column, so Mat_7
            // is m[1][3].
            for (int m = 0; m < 16; ++m)
            {
                std::snprintf(name, sizeof(name), "Mat_%d", m);
                element.SetDoubleAttribute(name, trigger->m_Transform.m[m / 4][m % 4]);
            }
            triggers->InsertEndChild(element);
        }
    }

    void BuildDocument(TiXmlDocument* document, const SavedWorldState& s)
    {
        // The order is the declaration, then the root with its warning comment, then Header,
        // EntityList, CoverageMarkers and GameplayTriggers. The reader finds each child by name,
        // not by position.
        document->InsertEndChild(TiXmlDeclaration("1.0", "", ""));
        // InsertEndChild returns the inserted copy. Each section is therefore filled through the
        // returned pointer, never through the temporary passed in.
        TiXmlElement* root = document->InsertEndChild(TiXmlElement("SavedWorldState"))->ToElement();
        root->InsertEndChild(TiXmlComment(" WARNING: DO NOT MANUALLY EDIT THIS FILE! "));
        WriteHeader(root->InsertEndChild(TiXmlElement("Header"))->ToElement(), s);
        WriteEntities(root->InsertEndChild(TiXmlElement("EntityList"))->ToElement(), s);
        WriteCoverage(root->InsertEndChild(TiXmlElement("CoverageMarkers"))->ToElement(), s);
        WriteTriggers(root->InsertEndChild(TiXmlElement("GameplayTriggers"))->ToElement());
    }

    // Writes beside the map and renames over it: a failed write keeps the old map.
    bool WriteDocument(const TiXmlDocument& document, const std::string& path)
    {
        // The maps folder is made first, so the first save into a fresh data tree has somewhere to
        // go.
        sys::CreateDirectories("data\\maps");
        TiXmlPrinter printer;
        document.Accept(&printer);
        const DataFileWriteStatus status = WriteWholeDataFile(path.c_str(), printer.CStr(), printer.Size());
        // A temporary that could not be created is reported under its own name. Every other
        // failure is reported against the map, which stays as it was.
        if (status == DATA_FILE_NOT_CREATED)
        {
            const std::string temporary = path + kDataFileTemporarySuffix;
            g_Console.Printf("CSavedWorldState::[Unable to write '%s']", temporary.c_str());
            return false;
        }
        if (status != DATA_FILE_WRITTEN)
        {
            g_Console.Printf("CSavedWorldState::[Unable to write '%s'; the previous map is kept]", path.c_str());
            return false;
        }
        return true;
    }
}

bool SaveWorldState(CGameEngine* /*engine*/, SavedWorldState* state)
{
    if (state == nullptr)
        return false;
    // Digests are recomputed at every save from the files as they are now.
    DigestFile(&state->EntityDescriptionFile);
    DigestFile(&state->BinaryWorldFile);
    DigestFile(&state->GameplayDefinitionFile);
    // The path comes from the current world name, not from StateName.
    const std::string path = GetWorldStatePath();
    g_Console.Printf("Saving World State to '%s' -> '%s'...", GetCurrentWorldName().c_str(), path.c_str());
    TiXmlDocument document;
    BuildDocument(&document, *state);
    if (!WriteDocument(document, path))
        return false;
    g_Console.Printf("SAVED World state '%s'!", path.c_str());
    return true;
}

namespace
{
    const char* const kLog = "CSavedWorldState";

    void ReadText(const TiXmlElement* header, const char* name, std::string* value)
    {
        // A missing attribute empties the text instead of keeping the old value, unlike the number
        // readers.
        const char* text = header->Attribute(name);
        *value = text != nullptr ? text : "";
    }

    // A file name that would leave the data tree is dropped.
    void ReadFileName(const TiXmlElement* header, const char* name, std::string* value)
    {
        ReadText(header, name, value);
        // An empty name is kept without a check; a non-empty name that fails the data-tree check
        // is cleared.
        if (!value->empty() && !IsDataTreeFileName(value->c_str(), kLog))
            value->clear();
    }

    // The digest text, cut to fit its buffer with the terminator.
    void ReadDigest(const TiXmlElement* header, const char* name, char* text)
    {
        const char* value = header->Attribute(name);
        // A missing digest is stored as "NOT_FOUND_IN_FILE".
        if (value == nullptr)
            value = "NOT_FOUND_IN_FILE";
        // With kMd5TextLength at 128, a 200-character value is logged and cut to its first 127
        // characters. Zeroing the buffer beforehand means the strncpy result is always terminated.
        if (std::strlen(value) >= static_cast<size_t>(kMd5TextLength))
            g_Console.Printf("%s::[Digest '%s' longer than %d characters, cut]", kLog, name, kMd5TextLength - 1);
        std::memset(text, 0, kMd5TextLength);
        std::strncpy(text, value, kMd5TextLength - 1);
    }

    // A finite number into *value; anything else keeps it.
    void ReadFloat(const TiXmlElement* element, const char* name, float* value)
    {
        double read = 0.0;
        // A missing or non-numeric attribute leaves *value alone without a log line; only a number
        // that parses but cannot be used is logged.
        if (element->QueryDoubleAttribute(name, &read) != TIXML_SUCCESS)
            return;
        // The 3.0e38 bound keeps the cast inside float's range of about 3.4e38, so text such as
        // 1e300 is refused rather than turned into infinity.
        if (!std::isfinite(read) || std::fabs(read) > 3.0e38)
        {
            g_Console.Printf("%s::[%s is not a finite number; keeping %g]", kLog, name, *value);
            return;
        }
        *value = static_cast<float>(read);
    }

    void ReadBool(const TiXmlElement* element, const char* name, bool* value)
    {
        bool read = false;
        // A missing or unreadable value keeps the field as it was.
        if (element->QueryBoolAttribute(name, &read) == TIXML_SUCCESS)
            *value = read;
    }

    void ReadSpawnSize(const TiXmlElement* header, const char* name, float* size)
    {
        ReadFloat(header, name, size);
        // ReadFloat runs first and the bound second, so 5000 becomes 2048 and -3 becomes 0, each
        // logged. A missing size keeps the old value, which is bounded as well.
        if (*size < 0.0f || *size > kMaxSpawnZoneSize)
        {
            g_Console.Printf("%s::[%s %g outside 0 to %g, bounded]", kLog, name, *size, kMaxSpawnZoneSize);
            *size = *size < 0.0f ? 0.0f : kMaxSpawnZoneSize;
        }
    }

    void ReadEnvironment(const TiXmlElement* header, SavedWorldState* s)
    {
        int value = 0;
        // Values 0 to 6 are taken; 7 or -1 is logged, and the record keeps its weather type.
        if (header->QueryIntAttribute("EnvironmentSetting", &value) != TIXML_SUCCESS)
            return;
        if (value < 0 || value >= kWorldStateEnvironments)
        {
            g_Console.Printf("%s::[EnvironmentSetting %d is no weather type; keeping %d]", kLog, value,
                             s->EnvironmentSetting);
            return;
        }
        s->EnvironmentSetting = value;
    }

    void ReadControlledEntity(const TiXmlElement* header, SavedWorldState* s)
    {
        int value = 0;
        if (header->QueryIntAttribute("ControlledEntityIndex", &value) != TIXML_SUCCESS)
            return;
        // An out-of-range index does not keep the old value: 5000, for example, becomes -1, so
        // nothing is controlled.
        if (value != -1 && (value < 0 || value >= kMaxEntities))
        {
            g_Console.Printf("%s::[ControlledEntityIndex %d outside the entity table; none]", kLog, value);
            value = -1;
        }
        s->ControlledEntityIndex = value;
    }

    void ReadVector(const TiXmlElement* header, const char* x, const char* y, const char* z, D3DXVECTOR3* v)
    {
        ReadFloat(header, x, &v->x);
        ReadFloat(header, y, &v->y);
        ReadFloat(header, z, &v->z);
    }

    // Each number and flag reader leaves its field alone when the attribute is missing, so a
    // sparse header overwrites only what it names. Texts and digests reset instead.
    void ReadHeader(const TiXmlElement* header, SavedWorldState* s)
    {
        ReadText(header, "StateName", &s->StateName);
        ReadFileName(header, "EntityDescriptionFileName", &s->EntityDescriptionFile.FileName);
        ReadFileName(header, "BinaryWorldFileName", &s->BinaryWorldFile.FileName);
        ReadFileName(header, "GameplayDefinitionFileName", &s->GameplayDefinitionFile.FileName);
        ReadDigest(header, "EntityDescriptionFileMD5", s->EntityDescriptionFile.FileMD5);
        ReadDigest(header, "BinaryWorldFileMD5", s->BinaryWorldFile.FileMD5);
        ReadDigest(header, "GameplayDefinitionFileMD5", s->GameplayDefinitionFile.FileMD5);
        ReadEnvironment(header, s);
        ReadControlledEntity(header, s);
        ReadBool(header, "IsIndoorLevel", &s->IsIndoorLevel);
        ReadBool(header, "IsArenaLevel", &s->IsArenaLevel);
        ReadBool(header, "HasWaterPlane", &s->HasWaterPlane);
        ReadBool(header, "DynamicTimeOfDay", &s->DynamicTimeOfDay);
        ReadBool(header, "ClipCenterTerrainCircle", &s->ClipCenterTerrainCircle);
        ReadFloat(header, "WaterHeight", &s->WaterHeight);
        ReadFloat(header, "FogDistance", &s->FogDistance);
        ReadFloat(header, "Timestamp", &s->Timestamp);
        ReadVector(header, "CameraPositionX", "CameraPositionY", "CameraPositionZ", &s->CameraPosition);
        ReadFloat(header, "TerrainMaxElevation", &s->TerrainMaxElevation);
        ReadFloat(header, "TerrainSkirtYOffset", &s->TerrainSkirtYOffset);
        ReadFloat(header, "SVGRoadScale", &s->SVGRoadScale);
        ReadFloat(header, "SVGRoadTranslateX", &s->SVGRoadTranslateX);
        ReadFloat(header, "SVGRoadTranslateY", &s->SVGRoadTranslateY);
        ReadVector(header, "BlueTeamSpawnX", "BlueTeamSpawnY", "BlueTeamSpawnZ", &s->BlueTeamSpawn);
        ReadSpawnSize(header, "BlueTeamSpawnSize", &s->BlueTeamSpawnSize);
        ReadVector(header, "RedTeamSpawnX", "RedTeamSpawnY", "RedTeamSpawnZ", &s->RedTeamSpawn);
        ReadSpawnSize(header, "RedTeamSpawnSize", &s->RedTeamSpawnSize);
    }

    // The slot from ID: -1 (any free slot) when absent, false when outside
    // the table or already named by an earlier entry.
    bool ReadSlot(const TiXmlElement* element, bool* taken, int16_t* slot)
    {
        int id = -1;
        // Only a missing ID means "any slot"; a non-numeric ID leaves id at -1 and is refused as
        // outside the table.
        if (element->QueryIntAttribute("ID", &id) == TIXML_NO_ATTRIBUTE)
        {
            *slot = -1;
            return true;
        }
        if (id < 0 || id >= kMaxEntities)
        {
            g_Console.Printf("%s::[Entity '%s' has ID %d outside 0 to %d; skipped]", kLog, element->Value(), id,
                             kMaxEntities - 1);
            return false;
        }
        // taken spans the whole list, so the first element with a given ID wins and later ones are
        // skipped.
        if (taken[id])
        {
            g_Console.Printf("%s::[Entity '%s' repeats ID %d; skipped]", kLog, element->Value(), id);
            return false;
        }
        taken[id] = true;
        *slot = static_cast<int16_t>(id);
        return true;
    }

    // The terrain's extent: its 2049 samples from kTerrainWorldOffset, 25 metres
    // apart, and no height further from the ground than the world's sky.
    const float kWorldHalfExtent    = -kTerrainWorldOffset;
    const float kWorldHeightLimit   = 100000.0f;

    bool InsideWorld(const D3DXVECTOR3& p)
    {
        // Bounds are inclusive: x and z are checked against the terrain half extent, and y against
        // 100000 in either direction.
        return std::fabs(p.x) <= kWorldHalfExtent && std::fabs(p.z) <= kWorldHalfExtent &&
               std::fabs(p.y) <= kWorldHeightLimit;
    }

    bool ReadEntity(const TiXmlElement* element, bool* taken, WorldStateEntity* entry)
    {
        // The element's own name is the type identifier, as WriteEntities wrote it. The type is
        // resolved before the slot, so an unknown type never claims its ID.
        const int32_t type = FindEntityDescriptionIndex(element->Value());
        if (type < 0)
        {
            g_Console.Printf("ERROR! Entity '%s' cannot be found in current entity decription file!", element->Value());
            return false;
        }
        if (!ReadSlot(element, taken, &entry->Slot))
            return false;
        g_Console.Printf("   Found entity '%s' (TypeID %d)!", element->Value(), type);
        entry->Type = static_cast<uint16_t>(type);
        int team = 255;
        // A missing Team keeps 255, meaning none, and a written -1 casts back to 255.
        if (element->QueryIntAttribute("Team", &team) == TIXML_SUCCESS)
            entry->Team = static_cast<uint8_t>(team);
        ReadVector(element, "PositionX", "PositionY", "PositionZ", &entry->Position);
        // The position is checked after the slot has been claimed in taken, so an entity dropped
        // here still holds its ID against later elements.
        if (!InsideWorld(entry->Position))
        {
            g_Console.Printf("%s::[Entity '%s' (ID %d) at (%g, %g, %g) lies outside the world (%g each way); skipped]",
                             kLog, element->Value(), entry->Slot, entry->Position.x, entry->Position.y,
                             entry->Position.z, kWorldHalfExtent);
            return false;
        }
        // A missing or unusable quaternion component keeps the entry's default value.
        ReadFloat(element, "QuatX", &entry->Rotation.x);
        ReadFloat(element, "QuatY", &entry->Rotation.y);
        ReadFloat(element, "QuatZ", &entry->Rotation.z);
        ReadFloat(element, "QuatW", &entry->Rotation.w);
        return true;
    }

    void ReadEntities(const TiXmlElement* root, SavedWorldState* s)
    {
        const TiXmlElement* list = root->FirstChildElement("EntityList");
        const TiXmlNode* first = list != nullptr ? list->FirstChild() : nullptr;
        // The entities are cleared only once EntityList starts with an element. A missing list, an
        // empty one, or one that starts with a comment or text leaves the record's entities as
        // they were.
        if (first == nullptr || first->ToElement() == nullptr)
        {
            g_Console.Printf("WARNING! Unable to find any entities in XML file! (Empty World)");
            return;
        }
        ClearWorldStateEntities(s);
        bool taken[kMaxEntities] = {};
        for (const TiXmlElement* element = first->ToElement(); element != nullptr; element = element->NextSiblingElement())
        {
            // The cap counts accepted entries, not elements. Once kMaxEntities entries are held,
            // the next element ends the read with a log line, even if that element would have been
            // skipped.
            if (s->Entities.size() >= static_cast<size_t>(kMaxEntities))
            {
                g_Console.Printf("%s::[More than %d entities; the rest are skipped]", kLog, kMaxEntities);
                return;
            }
            WorldStateEntity entry;
            if (ReadEntity(element, taken, &entry))
                s->Entities.push_back(entry);
        }
    }

    void ReadCoverage(const TiXmlElement* root, SavedWorldState* s)
    {
        const TiXmlElement* coverage = root->FirstChildElement("CoverageMarkers");
        if (coverage == nullptr)
            return;
        // These start at 0, so a missing attribute sets its field to 0 instead of keeping it. The
        // type values are narrowed to int8_t, so 200 would be stored as -56.
        int density = 0, baseType = 0, imposterType = 0;
        coverage->QueryIntAttribute("CoverageDensity", &density);
        coverage->QueryIntAttribute("CoverageBaseType", &baseType);
        coverage->QueryIntAttribute("CoverageImposterTextureType", &imposterType);
        s->CoverageDensity = density;
        s->CoverageBaseType = static_cast<int8_t>(baseType);
        s->CoverageImposterTextureType = static_cast<int8_t>(imposterType);
        // The two angles go through ReadFloat and, unlike the integers above, keep their values
        // when missing.
        ReadFloat(coverage, "CoverageMinYAngle", &s->CoverageMinYAngle);
        ReadFloat(coverage, "CoverageMaxYAngle", &s->CoverageMaxYAngle);
    }

    void ReadTrigger(const TiXmlElement* element)
    {
        // Each trigger starts from a default-constructed transform and zero extents; any attribute
        // that is missing or not finite leaves those values.
        WorldTrigger trigger = InitWorldTrigger(element->Attribute("Name"), WorldTrigger().m_Transform, D3DXVECTOR3());
        ReadFloat(element, "ExtentX", &trigger.m_Extents.x);
        ReadFloat(element, "ExtentY", &trigger.m_Extents.y);
        ReadFloat(element, "ExtentZ", &trigger.m_Extents.z);
        char name[16];
        for (int m = 0; m < 16; ++m)
        {
            std::snprintf(name, sizeof(name), "Mat_%d", m);
            ReadFloat(element, name, &trigger.m_Transform.m[m / 4][m % 4]);
        }
        g_Console.Printf("   Found gameplay trigger '%s'!", trigger.m_Name.c_str());
        AddWorldTrigger(trigger);
    }

    void ReadTriggers(const TiXmlElement* root)
    {
        // The global trigger list is cleared before the file is looked at, so a file with no
        // triggers leaves the world with none, whereas the entity list would be kept.
        ClearWorldTriggers();
        const TiXmlElement* triggers = root->FirstChildElement("GameplayTriggers");
        const TiXmlNode* first = triggers != nullptr ? triggers->FirstChild() : nullptr;
        if (first == nullptr || first->ToElement() == nullptr)
        {
            g_Console.Printf("WARNING! Unable to find any gameplay triggers in XML file!");
            return;
        }
        for (const TiXmlElement* element = first->ToElement(); element != nullptr; element = element->NextSiblingElement())
            ReadTrigger(element);
    }
}

namespace
{
    // The path whose load failed last time: the world start retries every
    // frame, and a run of failures of one file is told once.
    std::string s_FailingWorldStatePath;
}

bool LoadWorldState(CGameEngine* /*engine*/, SavedWorldState* state)
{
    if (state == nullptr)
        return false;
    const std::string path = GetWorldStatePath();
    // A path that failed last time is retried without any log lines; every other path is
    // announced.
    const bool repeated = path == s_FailingWorldStatePath;
    if (!repeated)
        g_Console.Printf("Loading World State from '%s' -> '%s'...", GetCurrentWorldName().c_str(), path.c_str());
    // The path is marked as failing before the attempt and cleared only once a root is found, so
    // each early return leaves the mark set.
    s_FailingWorldStatePath = path;
    TiXmlDocument document;
    if (LoadXmlDataFile(path.c_str(), &document) != DATA_FILE_OK)
    {
        if (!repeated)
            g_Console.Printf("ERROR! Unable to LOAD World State XML file '%s'!", GetCurrentWorldName().c_str());
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
    {
        if (!repeated)
            g_Console.Printf("ERROR! Unable to load XML World State '%s', no vaid root!", GetCurrentWorldName().c_str());
        return false;
    }
    // From here on the load counts as a success, even with a missing header or entity list; a
    // missing header leaves every header field as it was.
    s_FailingWorldStatePath.clear();
    const TiXmlElement* header = root->FirstChildElement("Header");
    if (header == nullptr)
        g_Console.Printf("ERROR! Unable to find header node in World State .xml file!");
    else
        ReadHeader(header, state);
    ReadEntities(root, state);
    ReadCoverage(root, state);
    // Triggers go into the global world trigger list, not into the record.
    ReadTriggers(root);
    g_Console.Printf("LOADED World State from '%s'! ( %d entities )", path.c_str(), static_cast<int>(state->Entities.size()));
    return true;
}
