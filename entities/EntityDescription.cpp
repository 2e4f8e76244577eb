// entities/EntityDescription.cpp
//
// The entity description files: each file's digest is logged, then its
// types are read in document order and appended to the list, numbered on
// from the types already there.
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineLog.h"
#include "entities/EntityDescription.h"

#include "entities/BaseEntity.h"
#include "platform/system/Paths.h"
#include "world/FileDigests.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <cstring>

// The base file, read first, so its types take the lowest type numbers.
const char* const kEntityDescriptionsPath = "data\\EntityDescriptions.xml";
// The mod file, read second; its types are numbered on after those of the base file.
const char* const kModEntityDescriptionsPath = "data\\ModEntityDescriptions.xml";

namespace
{
    // The text every string field of a new record starts with, so a type whose file leaves an
    // attribute out keeps this marker rather than an empty string.
    const char kInvalidText[] = "_INVALID_";
    const float kDefaultAmbientScale = 0.55f;
    const float kDefaultSpecularScale = 31.0f;

    // One row of the name-to-physics-type table that ConvertStringToEntityPhysicsType searches in
    // order.
    struct PhysicsTypeName
    {
        const char* m_Name;
        int32_t     m_Type;
    };

    // The names a description file may give; wheeled vehicles, aeroplanes
    // and zeppelins are made by other means and have none.
    const PhysicsTypeName kPhysicsTypeNames[] = {
        { "building",   kPhysicsBuilding },
        { "prop",       kPhysicsProp },
        { "human",      kPhysicsHuman },
        { "vehicle",    kPhysicsTreaded },
        { "helicopter", kPhysicsHelicopter },
        { "watercraft", kPhysicsWatercraft },
        { "monster",    kPhysicsMonster },
    };

    // Copies the attribute's text when present; a missing attribute leaves the field at its
    // default.
    void ReadText(const TiXmlElement* element, const char* name, std::string* out)
    {
        const char* value = element->Attribute(name);
        if (value != nullptr)
            *out = value;
    }

    // TinyXML stops the program on an empty value when it compares it with
    // its boolean words, so an empty value is refused here: it does not
    // parse and keeps the default.
    void ReadBool(const TiXmlElement* element, const char* name, bool* out)
    {
        const char* text = element->Attribute(name);
        if (text == nullptr || text[0] == 0)
            return;
        bool value = false;
        if (element->QueryBoolAttribute(name, &value) == TIXML_SUCCESS)
            *out = value;
    }

    // A missing attribute or text that is not an integer fails the query and leaves the field at
    // its default.
    void ReadInt(const TiXmlElement* element, const char* name, int32_t* out)
    {
        int value = 0;
        if (element->QueryIntAttribute(name, &value) == TIXML_SUCCESS)
            *out = value;
    }

    // Parsed as a double and narrowed to float; a missing or unparsable value keeps the field at
    // its default.
    void ReadFloat(const TiXmlElement* element, const char* name, float* out)
    {
        double value = 0.0;
        if (element->QueryDoubleAttribute(name, &value) == TIXML_SUCCESS)
            *out = static_cast<float>(value);
    }

    // The digest text of the file, empty when it cannot be read.
    void LogFileDigest(const char* path, char (&text)[kFileMd5TextSize])
    {
        // When the hash fails the buffer is left as the caller gave it. LoadEntityDescriptions
        // zero-fills it, so the log then shows an empty digest.
        Md5Context context;
        if (GenerateFileMd5Hash(&context, path))
            GenerateStringFromMd5(&context, text, kFileMd5TextSize);
        g_Console.Printf("  Entity Description Md5 Hash: '%s'", text);
    }

    bool LoadDocument(const char* path, TiXmlDocument* document)
    {
        return LoadXmlDataFile(path, document) == DATA_FILE_OK;
    }

    // The model directory of the file's Header; empty (logged) without one.
    std::string ReadModelDirectory(const TiXmlElement* root)
    {
        // With no Header the directory is empty and every ModelPath is just the file prefix.
        const TiXmlElement* header = root->FirstChildElement("Header");
        if (header == nullptr)
        {
            g_Console.Printf("ERROR! Unable to find header node!");
            return std::string();
        }
        // The directory is used as written: ReadEntity appends the prefix to it with no separator,
        // so the value must end in its own backslash.
        const char* directory = header->Attribute("ModelDirectory");
        if (directory == nullptr)
        {
            g_Console.Printf("ERROR! Unable to find ModelDirectory in header node!");
            return std::string();
        }
        return directory;
    }

    // The first type element: the first child of Entities, which must itself
    // be an element (a comment or text before it leaves the file without
    // types). Null, logged, when there is none.
    const TiXmlElement* FindFirstEntity(const TiXmlElement* root)
    {
        const TiXmlElement* entities = root->FirstChildElement("Entities");
        // Only the very first child is tested. The element-only walk in CountEntities and
        // ReadEntities then skips comments between types.
        const TiXmlNode* first = entities != nullptr ? entities->FirstChild() : nullptr;
        if (first == nullptr || first->ToElement() == nullptr)
        {
            g_Console.Printf("ERROR! Unable to find entities node!");
            return nullptr;
        }
        return first->ToElement();
    }

    int CountEntities(const TiXmlElement* first)
    {
        int count = 0;
        // Counts the elements that ReadEntities will read, walking the same way, so the count
        // checked by FitsInList matches what is appended.
        for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement())
            ++count;
        return count;
    }

    // The list numbers its types in 16 bits: a file that would pass that
    // adds nothing.
    bool FitsInList(const char* path, int count)
    {
        // Example: with 266 types already listed, room is 32768 - 266 = 32502, and a file of more
        // types than that adds none of them.
        const int room = kMaxEntityDescriptions - static_cast<int>(g_EntityDescriptions.size());
        if (count <= room)
            return true;
        g_Console.Printf("ERROR! Unable to load XML entity descriptions '%s', %d entities but room for %d!", path,
                         count, room);
        return false;
    }

    EntityDescription ReadEntity(const TiXmlElement* element, const std::string& modelDirectory)
    {
        EntityDescription description;
        // The element's name is the type's identifier, as FindEntityDescriptionIndex and saved
        // worlds use it.
        description.Identifier = element->Value();
        ReadText(element, "Description", &description.Description);
        ReadText(element, "Category", &description.Category);
        if (const char* prefix = element->Attribute("ModelFilePrefix"))
            description.ModelPath = modelDirectory + prefix;
        ReadText(element, "Physics", &description.Physics);
        ReadBool(element, "SmoothNormals", &description.SmoothNormals);
        ReadBool(element, "MeshMender", &description.MeshMender);
        ReadInt(element, "TextureLODBias", &description.TextureLODBias);
        ReadBool(element, "CanBePortal", &description.CanBePortal);
        ReadBool(element, "CanBeInstanced", &description.CanBeInstanced);
        ReadBool(element, "RenderRefraction", &description.RenderRefraction);
        ReadBool(element, "RenderReflection", &description.RenderReflection);
        ReadBool(element, "FloatsInWater", &description.FloatsInWater);
        ReadInt(element, "ImpactSoundType", &description.ImpactSoundType);
        ReadBool(element, "SelectableInEditor", &description.SelectableInEditor);
        ReadBool(element, "IsUsable", &description.IsUsable);
        // The two shader factors are set to their defaults just before they are read, so an
        // element without them gets 0.55 and 31.
        description.AmbientScaleValue = kDefaultAmbientScale;
        description.SpecularScaleValue = kDefaultSpecularScale;
        ReadFloat(element, "AmbientScaleValue", &description.AmbientScaleValue);
        ReadFloat(element, "SpecularScaleValue", &description.SpecularScaleValue);
        // The list size before this record is appended, so it becomes the record's place once
        // ReadEntities adds it. Example: with 266 types listed, the file's first type is 266 and
        // its second is 267.
        description.Index = static_cast<int32_t>(g_EntityDescriptions.size());
        // A missing Physics attribute leaves "_INVALID_", which matches no name, is logged and
        // gives the building type.
        description.PhysicsType = ConvertStringToEntityPhysicsType(description.Physics.c_str());
        return description;
    }

    void ReadEntities(const TiXmlElement* first, const std::string& modelDirectory)
    {
        for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement())
        {
            // Read, logged and appended one at a time, because each record's Index comes from the
            // list size when it is read.
            const EntityDescription description = ReadEntity(element, modelDirectory);
            WriteLogLine("  Found entity ID(%d) ident(%s) desc(%s) path(%s) phys(%s) usable(%s)",
                         description.Index, description.Identifier.c_str(), description.Description.c_str(),
                         description.ModelPath.c_str(), description.Physics.c_str(),
                         description.IsUsable ? "YES" : "NO");
            AddEntityDescription(description);
        }
    }

    void WarnIfPastTheModelTable(const char* path, int before)
    {
        const int after = static_cast<int>(g_EntityDescriptions.size());
        // Warns only for the file that crosses the line. Example: before = 260 and after = 270
        // warns, and a later file with before = 270 stays quiet.
        if (before <= kMaxEntityTypes && after > kMaxEntityTypes)
            g_Console.Printf("WARNING! Entity descriptions '%s' bring %d entities; types %d and above cannot be "
                             "used!", path, after, kMaxEntityTypes);
    }
}

// Every field's default, as listed in the header. Index stays -1 until ReadEntity sets it.
EntityDescription::EntityDescription()
    : Identifier(kInvalidText),
      Category(kInvalidText),
      Description(kInvalidText),
      ModelPath(kInvalidText),
      Physics(kInvalidText),
      MeshMender(true),
      SmoothNormals(true),
      TextureLODBias(1),
      CanBePortal(false),
      CanBeInstanced(false),
      RenderReflection(false),
      RenderRefraction(false),
      FloatsInWater(true),
      IsUsable(false),
      SelectableInEditor(true),
      ImpactSoundType(0),
      AmbientScaleValue(kDefaultAmbientScale),
      SpecularScaleValue(kDefaultSpecularScale),
      Index(-1),
      PhysicsType(0)
{
}

void LoadEntityDescriptions(CGameEngine* /*engine*/, const char* path)
{
    g_Console.Printf("Loading XML entity description file '%s'...", path);
    // Zero-filled, so a failed hash leaves an empty text that the check after loading can detect.
    char digest[kFileMd5TextSize] = {};
    // The digest is logged before the file is parsed, so an unreadable or malformed file still
    // shows one.
    LogFileDigest(path, digest);

    TiXmlDocument document;
    if (!LoadDocument(path, &document))
    {
        g_Console.Printf("ERROR! Unable to load XML entity descriptions '%s'!", path);
        return;
    }
    // Reported only once the file has loaded; loading goes on without the digest.
    if (digest[0] == 0)
        g_Console.Printf("WARNING! Unable to compute the digest of '%s'!", path);
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
    {
        g_Console.Printf("ERROR! Unable to load XML entity descriptions '%s', no vaid root!", path);
        return;
    }
    const std::string modelDirectory = ReadModelDirectory(root);
    // A file without a usable Entities node adds no type but still logs the "Loaded" lines that
    // follow.
    if (const TiXmlElement* first = FindFirstEntity(root))
    {
        // Checked before anything is appended, so a file that does not fit adds none of its types.
        if (!FitsInList(path, CountEntities(first)))
            return;
        const int before = static_cast<int>(g_EntityDescriptions.size());
        ReadEntities(first, modelDirectory);
        WarnIfPastTheModelTable(path, before);
    }
    g_Console.Printf("Loaded XML entity description file '%s'!", path);
    g_Console.Printf("    %d entities total", static_cast<int>(g_EntityDescriptions.size()));
}

int32_t ConvertStringToEntityPhysicsType(const char* name)
{
    if (name == nullptr)
    {
        g_Console.Printf("ERROR! Unknown physics type string in ConvertStringToEntityPhysicsType()! (%s)",
                         "(null)");
        return kPhysicsBuilding;
    }
    // Zero-filled, so the lowered copy is always terminated for strcmp.
    char lower[kPhysicsTypeNameLength + 1] = {};
    // Looks at most 128 characters. Exactly 128 means the name is longer than the limit, and it is
    // reported as unknown without being compared.
    const size_t length = strnlen(name, kPhysicsTypeNameLength + 1);
    if (length <= static_cast<size_t>(kPhysicsTypeNameLength))
    {
        for (size_t i = 0; i < length; ++i)
            lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(name[i])));
        for (const PhysicsTypeName& entry : kPhysicsTypeNames)
            if (strcmp(lower, entry.m_Name) == 0)
                return entry.m_Type;
    }
    g_Console.Printf("ERROR! Unknown physics type string in ConvertStringToEntityPhysicsType()! (%s)", name);
    return kPhysicsBuilding;
}

int32_t FindEntityDescriptionIndex(const char* identifier)
{
    if (identifier != nullptr)
    {
        // A linear, case-sensitive search from the start, so when two files define the same
        // identifier the earlier type number is returned.
        for (size_t i = 0; i < g_EntityDescriptions.size(); ++i)
            if (g_EntityDescriptions[i].Identifier == identifier)
                return static_cast<int32_t>(i);
    }
    g_Console.Printf("ERROR! Unable to find entity '%s' in description!", identifier != nullptr ? identifier : "(null)");
    return -1;
}

bool AddEntityDescription(const EntityDescription& description)
{
    // FitsInList has already checked the room for a whole file; this check still guards single
    // additions from other callers.
    if (static_cast<int>(g_EntityDescriptions.size()) >= kMaxEntityDescriptions)
    {
        g_Console.Printf("ERROR! Unable to add entity description '%s', the list is full (%d)!",
                         description.Identifier.c_str(), kMaxEntityDescriptions);
        return false;
    }
    g_EntityDescriptions.push_back(description);
    return true;
}
