/*
 * Loads a campaign from an XML data file into the global g_Campaign, as missions that hold
 * objectives that hold named triggers. LoadCampaignFile parses the <Campaign> root into that tree.
 * FireCampaignTrigger marks matching triggers as fired and passes completion up from objective to
 * mission to campaign. UpdateObjectiveNamesTimer keeps a short list of unaccomplished objective
 * names. m_Generation rises on each load and reset, so a TriggerRef from FindTriggerDefinition
 * stops resolving once the vectors it indexes may have changed. m_bLoaded gates firing, lookup and
 * resolution, and DumpXmlFile prints any XML data file to the console.
 */
#include "world/Campaign.h"

#include "engine/Console.h"
#include "engine/DataFile.h"
#include "engine/EngineTimer.h"
#include "world/DataTreePaths.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>


// The hook that ShowPopup calls. While it is null, accomplishment popups are skipped and only the
// console lines appear.
void (*g_pShowCampaignPopup)(const char* text, int32_t value, double durationMs, int32_t kind) = nullptr;

Campaign::Campaign()
{
    // Acts on the global g_Campaign, not on this object.
    InitCampaignGlobal();
}

Campaign::~Campaign()
{
    // Clears the global g_Campaign's missions and loaded flag, whichever Campaign object is
    // destroyed.
    DestroyCampaignGlobal();
}

// The global's members carry the reset values from their initialisers.
void InitCampaignGlobal()
{
}

void DestroyCampaignGlobal()
{
    g_Campaign.m_Missions.clear();
    g_Campaign.m_bLoaded = false;
}

void ResetCampaign(Campaign* campaign)
{
    if (campaign == nullptr)
        return;
    campaign->m_bLoaded = false;
    campaign->m_VictoryScore = 1000;
    campaign->m_TimeLimit = 10;
    campaign->m_Name = "_NO_CAMPAIGN_NAME_";
    campaign->m_Description = "_NO_GAMPAIGN_DESCRIPTION_";
    campaign->m_Type = "GENERIC";
    campaign->m_Missions.clear();
    for (std::string& name : campaign->m_CurrentObjectiveNames)
        name = "NONE";
    // Bumping the generation makes every TriggerRef taken before the reset resolve to null.
    ++campaign->m_Generation;
    ResetCampaignTriggers(campaign);
}

void ResetCampaignTriggers(Campaign* campaign)
{
    if (campaign == nullptr || !campaign->m_bLoaded)
        return;
    // Clears the flags at every level, so objectives and missions can be accomplished again by
    // later firings.
    for (Mission& mission : campaign->m_Missions)
    {
        mission.m_bAccomplished = false;
        for (Objective& objective : mission.m_Objectives)
        {
            objective.m_bAccomplished = false;
            for (TriggerDefinition& trigger : objective.m_Triggers)
                trigger.m_bFired = false;
        }
    }
}

namespace
{
    // A text attribute into *value; the warning and the default otherwise.
    void ReadText(const TiXmlElement* element, const char* name, std::string* value, const char* warning)
    {
        const char* text = element->Attribute(name);
        // A missing or empty attribute leaves *value untouched, keeping its initialiser or the
        // value from an earlier load.
        if (text == nullptr || text[0] == '\0')
        {
            g_Console.Printf("%s", warning);
            return;
        }
        *value = text;
    }

    void ReadInt(const TiXmlElement* element, const char* name, int32_t* value)
    {
        int read = 0;
        // On failure the current value is kept and logged. For example, a missing TimeLimit keeps
        // 10 after a reset.
        if (element->QueryIntAttribute(name, &read) == TIXML_SUCCESS)
            *value = read;
        else
            g_Console.Printf("CCampaign::[No %s found in campaign, keeping %d]", name, *value);
    }

    void ReadTrigger(const TiXmlElement* element, Objective* objective)
    {
        TriggerDefinition trigger;
        ReadText(element, "Name", &trigger.m_Name, "WARNING! No name found inside <Trigger> node!");
        ReadText(element, "Event", &trigger.m_Event, "WARNING! No event found inside <Trigger> node!");
        ReadText(element, "CanOnlyBeTriggeredByEntity", &trigger.m_CanOnlyBeTriggeredByEntity,
                 "WARNING! No trigger entity restrictions found inside <Trigger> node!");
        bool blocks = false;
        // Without the attribute, m_BlocksNextTriggers keeps the value TriggerDefinition starts
        // with.
        if (element->QueryBoolAttribute("BlocksNextTriggers", &blocks) == TIXML_SUCCESS)
            trigger.m_BlocksNextTriggers = blocks;
        else
            g_Console.Printf("WARNING! No trigger block parameter found <Trigger> node!");
        objective->m_Triggers.push_back(trigger);
        // The logged number is the count after the push, so it is 1-based.
        g_Console.Printf("                           Found a trigger! Name(%s) Event(%s) Restriction(%s) Local_Trigger#(%d)",
                         trigger.m_Name.c_str(), trigger.m_Event.c_str(), trigger.m_CanOnlyBeTriggeredByEntity.c_str(),
                         static_cast<int>(objective->m_Triggers.size()));
    }

    void ReadObjective(const TiXmlElement* element, Mission* mission)
    {
        Objective objective;
        ReadText(element, "Name", &objective.m_Name, "WARNING! No objective name found inside <Objective> node!");
        ReadText(element, "Description", &objective.m_Description,
                 "WARNING! No objective description found inside <Objective> node!");
        const TiXmlElement* trigger = element->FirstChildElement("Trigger");
        if (trigger == nullptr)
            g_Console.Printf("WARNING! No triggers found in objective, or improper use of <Trigger> nodes!");
        for (; trigger != nullptr; trigger = trigger->NextSiblingElement())
            ReadTrigger(trigger, &objective);
        mission->m_Objectives.push_back(objective);
        g_Console.Printf("                     Found an objective! Name(%s) Desc(%s) Objective#(%d)",
                         objective.m_Name.c_str(), objective.m_Description.c_str(),
                         static_cast<int>(mission->m_Objectives.size()));
    }

    void ReadMission(const TiXmlElement* element, Campaign* campaign)
    {
        Mission mission;
        ReadText(element, "Name", &mission.m_Name, "WARNING! No mission name found inside <Mission> node!");
        ReadText(element, "Description", &mission.m_Goal, "WARNING! No mission description found inside <Mission> node!");
        const TiXmlElement* objective = element->FirstChildElement("Objective");
        if (objective == nullptr)
            g_Console.Printf("WARNING! No objectives found in mission, or improper use of <Objective> nodes!");
        for (; objective != nullptr; objective = objective->NextSiblingElement())
            ReadObjective(objective, &mission);
        campaign->m_Missions.push_back(mission);
        g_Console.Printf("              Found a mission! Name(%s) Desc(%s) Mission#(%d)", mission.m_Name.c_str(),
                         mission.m_Goal.c_str(), static_cast<int>(campaign->m_Missions.size()));
    }

    const TiXmlElement* FindCampaignRoot(const TiXmlDocument& document)
    {
        const TiXmlElement* element = document.RootElement();
        if (element == nullptr)
        {
            g_Console.Printf("ERROR! UNABLE TO LOAD CAMPAIGN - No vaid root found!");
            return nullptr;
        }
        const std::string name = element->Value();
        // Only these two spellings of the root tag are accepted.
        if (name != "Campaign" && name != "campaign")
        {
            g_Console.Printf("ERROR! UNABLE TO LOAD CAMPAIGN - No valid <Campaign> node found!");
            return nullptr;
        }
        return element;
    }
}

bool LoadCampaignFile(const char* fileName)
{
    Campaign* campaign = &g_Campaign;
    g_Console.Printf("Loading Campaign from '%s'...", fileName != nullptr ? fileName : "");
    // Clearing the flag and bumping the generation before any check means a failed load leaves
    // nothing fireable. Old TriggerRefs are also invalidated.
    campaign->m_bLoaded = false;
    ++campaign->m_Generation;
    if (!IsDataTreeFileName(fileName, "CCampaign"))
        return false;
    TiXmlDocument document;
    if (LoadXmlDataFile(fileName, &document) != DATA_FILE_OK)
    {
        g_Console.Printf("ERROR! UNABLE TO LOAD CAMPAIGN - File not found or valid ( check syntax in external .XML editor )!");
        return false;
    }
    const TiXmlElement* root = FindCampaignRoot(document);
    if (root == nullptr)
        return false;
    g_Console.Printf("     Found Campaign!");
    // Set once the root is accepted. Missing attributes or missions below only log warnings and
    // still count as loaded.
    campaign->m_bLoaded = true;
    ReadText(root, "Name", &campaign->m_Name, "WARNING! No campaign name found inside <Campaign> node!");
    ReadText(root, "Description", &campaign->m_Description,
             "WARNING! No campaign description found inside <Campaign> node!");
    g_Console.Printf("           Name = '%s'", campaign->m_Name.c_str());
    g_Console.Printf("           Description = '%s'", campaign->m_Description.c_str());
    ReadInt(root, "TimeLimit", &campaign->m_TimeLimit);
    ReadInt(root, "VictoryScore", &campaign->m_VictoryScore);
    g_Console.Printf("           TimeLimit = %d", campaign->m_TimeLimit);
    g_Console.Printf("           VictoryScore = %d", campaign->m_VictoryScore);
    // Old missions survive a failed load, but are dropped here once a valid root is found.
    campaign->m_Missions.clear();
    const TiXmlElement* mission = root->FirstChildElement("Mission");
    if (mission == nullptr)
        g_Console.Printf("WARNING! No missions found in campaign, or improper use of <Mission> nodes!");
    for (; mission != nullptr; mission = mission->NextSiblingElement())
        ReadMission(mission, campaign);
    g_Console.Printf("SUCESSFULLY LOADED CAMPAIGN '%s'!", fileName);
    return true;
}

namespace
{
    void ShowPopup(const std::string& text, int32_t value)
    {
        if (g_pShowCampaignPopup != nullptr)
            g_pShowCampaignPopup(text.c_str(), value, 3500.0, 0);
    }

    // Fires the objective's matching triggers; true when all have fired.
    bool FireObjectiveTriggers(Objective* objective, const std::string& name)
    {
        // Triggers are walked in order. Each unfired trigger with this name fires until an unfired
        // blocking trigger stops the walk.
        bool done = true;
        for (TriggerDefinition& trigger : objective->m_Triggers)
        {
            if (!trigger.m_bFired && trigger.m_Name == name)
            {
                g_Console.Printf("Setting off trigger '%s'!", name.c_str());
                trigger.m_bFired = true;
            }
            if (!trigger.m_bFired)
            {
                done = false;
                // A blocking trigger holds back later ones. With A (blocking) then B, firing "B"
                // first does nothing to B. Firing "A" and then "B" fires both and returns true on
                // the second call.
                if (trigger.m_BlocksNextTriggers)
                    break;
            }
        }
        return done;
    }

    // True when the mission is accomplished after this firing.
    bool FireMissionTriggers(Mission* mission, const std::string& name)
    {
        bool done = true;
        for (Objective& objective : mission->m_Objectives)
        {
            // FireObjectiveTriggers runs first, so every objective sees the firing. The flag check
            // makes the popup appear once. An objective with no triggers counts as done on any
            // firing.
            if (FireObjectiveTriggers(&objective, name) && !objective.m_bAccomplished)
            {
                objective.m_bAccomplished = true;
                g_Console.Printf("Objective, %s, Accomplished!", objective.m_Description.c_str());
                ShowPopup("Objective, " + objective.m_Description + ", Accomplished!", 100);
            }
            if (!objective.m_bAccomplished)
                done = false;
        }
        // A mission with no objectives reports done, so it is accomplished by the first firing of
        // any name.
        return done;
    }
}

void FireCampaignTrigger(const char* name)
{
    if (!g_Campaign.m_bLoaded || name == nullptr)
        return;
    const std::string wanted = name;
    // Every mission is visited even after one completes. Once all are accomplished, each later
    // firing logs the end state again, as does a campaign with no missions.
    bool allDone = true;
    for (Mission& mission : g_Campaign.m_Missions)
    {
        if (FireMissionTriggers(&mission, wanted) && !mission.m_bAccomplished)
        {
            mission.m_bAccomplished = true;
            g_Console.Printf("Mission, %s, Accomplished!", mission.m_Goal.c_str());
            ShowPopup("Mission, " + mission.m_Goal + ", Accomplished!", 1000);
        }
        if (!mission.m_bAccomplished)
            allDone = false;
    }
    if (allDone)
        g_Console.Printf("END GAME STATE");
}

bool FindTriggerDefinition(const char* name, const Campaign* campaign, TriggerRef* out)
{
    if (campaign == nullptr || !campaign->m_bLoaded || name == nullptr || out == nullptr)
        return false;
    for (size_t m = 0; m < campaign->m_Missions.size(); ++m)
    {
        const Mission& mission = campaign->m_Missions[m];
        for (size_t o = 0; o < mission.m_Objectives.size(); ++o)
        {
            const Objective& objective = mission.m_Objectives[o];
            for (size_t t = 0; t < objective.m_Triggers.size(); ++t)
            {
                if (objective.m_Triggers[t].m_Name != name)
                    continue;
                // Returns the first match, in mission, objective, trigger order. Later duplicates
                // of the name are not found.
                g_Console.Printf("Found trigger definition for string '%s'!", name);
                *out = TriggerRef{ campaign, campaign->m_Generation, static_cast<int32_t>(m), static_cast<int32_t>(o),
                                   static_cast<int32_t>(t) };
                return true;
            }
        }
    }
    return false;
}

TriggerDefinition* ResolveTriggerRef(const TriggerRef& ref)
{
    Campaign* campaign = const_cast<Campaign*>(ref.m_pCampaign);
    // A generation mismatch means a load or reset has happened since the ref was taken, so its
    // indices may point into different vectors.
    if (campaign == nullptr || ref.m_Generation != campaign->m_Generation || !campaign->m_bLoaded)
        return nullptr;
    if (ref.m_Mission < 0 || ref.m_Mission >= static_cast<int32_t>(campaign->m_Missions.size()))
        return nullptr;
    Mission& mission = campaign->m_Missions[ref.m_Mission];
    if (ref.m_Objective < 0 || ref.m_Objective >= static_cast<int32_t>(mission.m_Objectives.size()))
        return nullptr;
    Objective& objective = mission.m_Objectives[ref.m_Objective];
    if (ref.m_Trigger < 0 || ref.m_Trigger >= static_cast<int32_t>(objective.m_Triggers.size()))
        return nullptr;
    // The pointer is only good until the campaign's vectors next change. Resolve again rather than
    // keeping it.
    return &objective.m_Triggers[ref.m_Trigger];
}

void UpdateCurrentObjectiveNames()
{
    // Every slot reads "NONE" unless filled below, including when nothing is loaded.
    for (std::string& name : g_Campaign.m_CurrentObjectiveNames)
        name = "NONE";
    if (!g_Campaign.m_bLoaded)
        return;
    int filled = 0;
    for (const Mission& mission : g_Campaign.m_Missions)
        for (const Objective& objective : mission.m_Objectives)
        {
            // Fills the first kObjectiveNames unaccomplished objectives, in mission then objective
            // order, and ignores the rest.
            if (filled == kObjectiveNames)
                return;
            if (!objective.m_bAccomplished)
                g_Campaign.m_CurrentObjectiveNames[filled++] = objective.m_Name;
        }
}

void UpdateObjectiveNamesTimer()
{
    const double now = GetTimerTime();
    // Refreshes only once more than kObjectiveNamesIntervalMs has passed since the last refresh.
    if (now - g_Campaign.m_LastObjectiveNamesMs <= kObjectiveNamesIntervalMs)
        return;
    g_Campaign.m_LastObjectiveNamesMs = now;
    UpdateCurrentObjectiveNames();
}

namespace
{
    // Attribute lines are indented two spaces per level, at most 40.
    std::string Indent(int depth)
    {
        // Depth 20 and deeper all indent 40 spaces.
        return std::string(std::min(depth * 2, 40), ' ');
    }

    void DumpElement(TiXmlElement* element, int depth)
    {
        const std::string indent = Indent(depth);
        int count = 0;
        // Attributes are counted first, so an element without any prints on one line and the
        // singular/plural summary can be chosen.
        for (TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
            ++count;
        if (count == 0)
        {
            g_Console.Printf("    Element [%s] (No attributes)", element->Value());
            return;
        }
        g_Console.Printf("    Element [%s]", element->Value());
        for (TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
            g_Console.Printf("%s%s: value=[%s]", indent.c_str(), a->Name(), a->Value());
        if (count == 1)
            g_Console.Printf("%s1 attribute", indent.c_str());
        else
            g_Console.Printf("%s%d attributes", indent.c_str(), count);
    }

    // Depth first, the node before its children.
    void DumpNode(TiXmlNode* node, int depth)
    {
        switch (node->Type())
        {
        case TiXmlNode::TINYXML_DOCUMENT:
            g_Console.Printf("    Document");
            break;
        case TiXmlNode::TINYXML_ELEMENT:
            DumpElement(node->ToElement(), depth);
            break;
        case TiXmlNode::TINYXML_COMMENT:
            g_Console.Printf("    Comment: [%s]", node->Value());
            break;
        case TiXmlNode::TINYXML_TEXT:
            g_Console.Printf("    Text: [%s]", node->Value());
            break;
        case TiXmlNode::TINYXML_DECLARATION:
            g_Console.Printf("    Declaration");
            break;
        default:
            g_Console.Printf("    Unknown");
            break;
        }
        // Recursion goes one call deeper per nesting level, so the document itself is printed at
        // depth 0 and its top elements at depth 1.
        for (TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
            DumpNode(child, depth + 1);
    }
}

void DumpXmlFile(const char* fileName)
{
    TiXmlDocument document;
    // A file that fails to load is reported by name, and nothing else is printed.
    if (LoadXmlDataFile(fileName, &document) != DATA_FILE_OK)
    {
        g_Console.Printf("ERROR! Failed to load XML file \"%s\"", fileName);
        return;
    }
    g_Console.Printf("%s:", fileName);
    DumpNode(&document, 0);
}
