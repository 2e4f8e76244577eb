/*
 * Loads and saves the player's settings record as XML through TinyXML. One table, kFields, names
 * each attribute, its kind and a pointer to its member, so reading, writing and volume clamping
 * all walk the same rows. Member<T> fills only the pointer slot whose type matches the member.
 * Loading parses the file, takes the root's Values element, reads the user name and every row,
 * then clamps the index settings and volumes into range. Saving builds a fresh document in kFields
 * order and writes it through a temporary ".new" file; both report to the engine's console.
 */
#include "engine/DataFile.h"
#include "engine/GameSettings.h"

#include "engine/EngineCore.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Volumes are fractions in 0..1, the range ClampLoadedValues enforces on load; the four clamped
// quality levels start at their highest value, 2.
CGameSettings::CGameSettings()
    : m_Username("Username"),
      m_CursorType(0),
      m_Difficulty(3),
      m_SFXVolume(1.0),
      m_MusicVolume(0.35),
      m_VoiceVolume(0.8),
      m_ResolutionIndex(0),
      m_ResolutionWidth(1280),
      m_ResolutionHeight(720),
      m_Windowed(0),
      m_VSync(0),
      m_DisplayFPS(1),
      m_FOV(65),
      m_FOVType(1),
      m_WaterQuality(2),
      m_TextureQuality(2),
      m_TerrainQuality(2),
      m_ShadowQuality(2),
      m_MSAAQuality(0),
      m_TextureFilterQuality(5),
      m_InteriorRenderQuality(0),
      m_SSAOQuality(1),
      m_DOFQuality(1),
      m_ReflectionsQuality(1),
      m_SpeechBubbleFilter(2)
{
}

namespace
{
    // Suffix handed to WriteDataFileThrough for the file written before the replacement.
    const char* kTemporarySuffix = ".new";

    // The member when it has type T, else null: one table row names one member.
    template <typename T, typename M>
    T CGameSettings::* Member(M CGameSettings::* member)
    {
        // if constexpr drops the untaken branch, so no conversion between member-pointer types is
        // compiled; for m_FOV, Member<int32_t> returns &m_FOV while Member<double> and
        // Member<uint8_t> return null.
        if constexpr (std::is_same_v<T, M>)
            return member;
        else
            return nullptr;
    }

    // One attribute of the record: its name and where it lives.
    enum class EField { kInt, kDouble, kByte };
    // In every row of kFields, only the pointer matching kind is non-null, and ReadField,
    // WriteField and the clamping dereference just that one.
    struct SettingsField
    {
        const char*                 name;
        EField                      kind;
        int32_t CGameSettings::*    intMember;
        double CGameSettings::*     doubleMember;
        uint8_t CGameSettings::*    byteMember;
    };

// Names the member once and asks Member for all three slots; a kind that disagreed with the
// member's type would leave the pointer the readers use null.
#define SETTINGS_FIELD(name, kind, member) { name, kind, Member<int32_t>(&CGameSettings::member), \
        Member<double>(&CGameSettings::member), Member<uint8_t>(&CGameSettings::member) }
    // In the order the file is written (the volumes music first).
    const SettingsField kFields[] = {
        SETTINGS_FIELD("CursorType", EField::kInt, m_CursorType),
        SETTINGS_FIELD("Difficulty", EField::kInt, m_Difficulty),
        SETTINGS_FIELD("MusicVolume", EField::kDouble, m_MusicVolume),
        SETTINGS_FIELD("SFXVolume", EField::kDouble, m_SFXVolume),
        SETTINGS_FIELD("VoiceVolume", EField::kDouble, m_VoiceVolume),
        SETTINGS_FIELD("ResolutionIndex", EField::kInt, m_ResolutionIndex),
        SETTINGS_FIELD("ResolutionWidth", EField::kInt, m_ResolutionWidth),
        SETTINGS_FIELD("ResolutionHeight", EField::kInt, m_ResolutionHeight),
        SETTINGS_FIELD("Windowed", EField::kByte, m_Windowed),
        SETTINGS_FIELD("VSync", EField::kByte, m_VSync),
        SETTINGS_FIELD("DisplayFPS", EField::kByte, m_DisplayFPS),
        SETTINGS_FIELD("FOV", EField::kInt, m_FOV),
        SETTINGS_FIELD("FOVType", EField::kInt, m_FOVType),
        SETTINGS_FIELD("WaterQuality", EField::kInt, m_WaterQuality),
        SETTINGS_FIELD("TextureQuality", EField::kInt, m_TextureQuality),
        SETTINGS_FIELD("TerrainQuality", EField::kInt, m_TerrainQuality),
        SETTINGS_FIELD("ShadowQuality", EField::kInt, m_ShadowQuality),
        SETTINGS_FIELD("MSAAQuality", EField::kInt, m_MSAAQuality),
        SETTINGS_FIELD("TextureFilterQuality", EField::kInt, m_TextureFilterQuality),
        SETTINGS_FIELD("InteriorRenderQuality", EField::kInt, m_InteriorRenderQuality),
        SETTINGS_FIELD("SSAOQuality", EField::kInt, m_SSAOQuality),
        SETTINGS_FIELD("DOFQuality", EField::kInt, m_DOFQuality),
        SETTINGS_FIELD("ReflectionsQuality", EField::kInt, m_ReflectionsQuality),
        SETTINGS_FIELD("SpeechBubbleFilter", EField::kInt, m_SpeechBubbleFilter),
    };
#undef SETTINGS_FIELD


    // "true", "yes", "1" (any case, as a prefix) give 1; "false", "no", "0" give 0.
    bool ReadByte(const TiXmlElement* values, const char* name, uint8_t* out)
    {
        // An absent attribute yields false and leaves the byte as it was.
        const char* text = values->Attribute(name);
        if (!text)
            return false;
        // Only prefixes and first characters are checked: "Yes please" and "10" give 1, "nope"
        // gives 0 through "no", and "2" matches nothing, so false is returned.
        if (!strncasecmp(text, "true", 4) || !strncasecmp(text, "yes", 3) || text[0] == '1')
            *out = 1;
        else if (!strncasecmp(text, "false", 5) || !strncasecmp(text, "no", 2) || text[0] == '0')
            *out = 0;
        else
            return false;
        return true;
    }

    void ReadField(const TiXmlElement* values, const SettingsField& field, CGameSettings* settings)
    {
        switch (field.kind)
        {
        case EField::kInt:
        {
            int value = 0;
            // The member changes only when the query succeeds, so a missing or non-numeric
            // attribute keeps the value already held.
            if (values->QueryIntAttribute(field.name, &value) == TIXML_SUCCESS)
                settings->*field.intMember = value;
            break;
        }
        case EField::kDouble:
        {
            double value = 0.0;
            if (values->QueryDoubleAttribute(field.name, &value) == TIXML_SUCCESS)
                settings->*field.doubleMember = value;
            break;
        }
        case EField::kByte:
            // ReadByte's result is ignored: an unreadable byte keeps its value and no warning is
            // printed.
            ReadByte(values, field.name, &(settings->*field.byteMember));
            break;
        }
    }

    // The settings that select a row or a list item, and the last one each may select.
    struct IndexField
    {
        const char*              name;
        int32_t CGameSettings::* member;
        // Highest allowed value; the lowest is 0 for every row.
        int32_t                  last;
    };
    // Only these six integers are clamped; Difficulty, FOV, the resolution size and the other
    // quality settings are kept as read.
    const IndexField kIndexFields[] = {
        { "CursorType", &CGameSettings::m_CursorType, kSettingsCrosshairTypes - 1 },
        { "ResolutionIndex", &CGameSettings::m_ResolutionIndex, kMaxDisplayModes - 1 },
        { "WaterQuality", &CGameSettings::m_WaterQuality, kSettingsQualityLevels - 1 },
        { "TextureQuality", &CGameSettings::m_TextureQuality, kSettingsQualityLevels - 1 },
        { "TerrainQuality", &CGameSettings::m_TerrainQuality, kSettingsQualityLevels - 1 },
        { "ShadowQuality", &CGameSettings::m_ShadowQuality, kSettingsQualityLevels - 1 },
    };

    // The menus index their lists with these and the volumes go to the
    // mixer: whatever the file says, each is brought into its range.
    void ClampLoadedValues(CConsole& console, CGameSettings* settings)
    {
        for (const IndexField& field : kIndexFields)
        {
            int32_t& value = settings->*field.member;
            // Example: ShadowQuality 7 against last 2 becomes 2 with a warning; -1 becomes 0; 1
            // passes silently.
            int32_t kept = std::clamp(value, 0, field.last);
            if (kept != value)
                console.Printf("WARNING! XML settings '%s': %s %d is outside 0..%d, using %d", kSettingsFile,
                               field.name, value, field.last, kept);
            value = kept;
        }
        for (const SettingsField& field : kFields)
        {
            if (field.kind != EField::kDouble)
                continue;
            double& value = settings->*field.doubleMember;
            // std::clamp lets NaN through because every comparison with it is false, so NaN is
            // replaced by 0 first; 1.5 becomes 1.0 and -0.2 becomes 0.0.
            double kept = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
            if (kept != value || std::isnan(value))
                console.Printf("WARNING! XML settings '%s': %s %g is outside 0..1, using %g", kSettingsFile,
                               field.name, value, kept);
            value = kept;
        }
    }

    void WriteField(TiXmlElement* values, const SettingsField& field, CGameSettings* settings)
    {
        char text[64];
        switch (field.kind)
        {
        case EField::kInt:
            snprintf(text, sizeof(text), "%d", settings->*field.intMember);
            break;
        case EField::kDouble:
            // %g keeps six significant digits, so 0.35 is written as "0.35" and 1.0 as "1".
            snprintf(text, sizeof(text), "%g", settings->*field.doubleMember);
            break;
        case EField::kByte:
            // The byte is promoted to int for %d, so it is written as a digit, not a character.
            snprintf(text, sizeof(text), "%d", settings->*field.byteMember);
            break;
        }
        values->SetAttribute(field.name, text);
    }

    // Adapts TiXmlDocument::SaveFile to the callback shape WriteDataFileThrough takes; the void
    // pointer is the document that WriteDocumentSafely passes.
    bool PrintDocument(FILE* file, void* document)
    {
        return static_cast<TiXmlDocument*>(document)->SaveFile(file);
    }

    // The document goes to a file beside the old one, which is replaced only
    // once the new one is complete: a failed write never truncates the settings.
    bool WriteDocumentSafely(TiXmlDocument& document, const char* fileName)
    {
        // Any result other than DATA_FILE_WRITTEN counts as a failure.
        return WriteDataFileThrough(fileName, PrintDocument, &document, kTemporarySuffix) == DATA_FILE_WRITTEN;
    }
}

void LoadGameSettings(CEngineCore* engine, CGameSettings* settings)
{
    if (!settings)
        return;
    // A null engine sends the console lines to the global engine instead.
    CConsole& console = (engine ? *engine : *g_pEngineCore).m_Console;
    TiXmlDocument document;
    // On any load result other than DATA_FILE_OK, the record is left exactly as it was.
    if (LoadXmlDataFile(kSettingsFile, &document) != DATA_FILE_OK)
    {
        console.Printf("ERROR! Unable to load XML settings '%s'!", kSettingsFile);
        return;
    }
    TiXmlElement* root = document.FirstChildElement();
    if (!root)
    {
        console.Printf("ERROR! Unable to load XML settings '%s', no vaid root!", kSettingsFile);
        return;
    }
    // A root without Values changes nothing, yet the load is still reported as done.
    if (const TiXmlElement* values = root->FirstChildElement("Values"))
    {
        // The user name is a string and has no row in kFields; a missing attribute keeps the
        // current name.
        if (const char* name = values->Attribute("Username"))
            settings->m_Username = name;
        for (const SettingsField& field : kFields)
            ReadField(values, field, settings);
        // Clamping covers the whole record after reading, so values that were kept rather than
        // read are checked too.
        ClampLoadedValues(console, settings);
    }
    console.Printf("Loaded XML settings file '%s'!", kSettingsFile);
}

bool SaveGameSettings(CGameSettings* settings, CEngineCore* engine, const char* fileName)
{
    if (!settings || !fileName)
        return false;
    CConsole& console = (engine ? *engine : *g_pEngineCore).m_Console;
    TiXmlDocument document;
    // Nodes linked with LinkEndChild belong to the document, which deletes them when it goes out
    // of scope.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement("GameSettings");
    document.LinkEndChild(root);
    TiXmlElement* values = new TiXmlElement("Values");
    root->LinkEndChild(values);
    // Username comes first, then the attributes in kFields order.
    values->SetAttribute("Username", settings->m_Username.c_str());
    for (const SettingsField& field : kFields)
        WriteField(values, field, settings);
    if (!WriteDocumentSafely(document, fileName))
    {
        console.Printf("ERROR! Unable to save XML settings file '%s'!", fileName);
        return false;
    }
    console.Printf("Saved XML settings file '%s'!", fileName);
    return true;
}
