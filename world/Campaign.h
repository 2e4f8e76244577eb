// world/Campaign.h
//
// A world can carry a campaign: a goal structure of missions, each made of
// objectives, each completed by named triggers. The campaign is read from
// the gameplay definition file that the saved world names into one global
// Campaign record. A trigger volume that an entity walks into fires the
// campaign trigger of the same name; when all triggers of an objective have
// fired the objective is accomplished, when all its objectives are the
// mission is, and when every mission is the campaign has reached its end.
// Only BlocksNextTriggers orders triggers, and only within one objective.
//
// The campaign file (all data in attributes):
//   <Campaign Name Description TimeLimit VictoryScore>       (or <campaign>)
//     <Mission Name Description>          the first <Mission>, then every
//       <Objective Name Description>      following sibling element,
//         <Trigger Name Event CanOnlyBeTriggeredByEntity BlocksNextTriggers/>
// A missing attribute logs a warning and keeps the default. The file name
// comes from a map, which may have been downloaded: only a name inside the
// data tree is loaded (see world/DataTreePaths.h).
//
// References into the campaign: the missions, objectives and triggers live
// in growable arrays that every reload rebuilds, so nobody keeps their
// addresses. A trigger is named by a TriggerRef (three indexes and the
// campaign's load generation) and resolved with ResolveTriggerRef before
// each use; a reference from an earlier load resolves to null.
//
// The HUD shows the names of the first four open objectives, which the frame
// refreshes through UpdateObjectiveNamesTimer. Accomplishment pop-ups go
// through g_pShowCampaignPopup, which the interface fills in at start-up.
//
// DumpXmlFile, the console's "output_xml", prints the node tree of any XML
// file.
//
// Threads: main thread only. Lifetime: the global campaign exists for the
// whole run; every world start resets and reloads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const int kObjectiveNames = 4;
const double kObjectiveNamesIntervalMs = 100.0;

struct TriggerDefinition
{
    std::string m_Name = "_NO_TRIGGER_NAME_";
    std::string m_Event = "_NO_EVENT_NAME_";
    std::string m_CanOnlyBeTriggeredByEntity = "_NO_EXCLUSIVE_ENTITY_TRIGGER_ASSIGNED_";
    bool        m_BlocksNextTriggers = false;
    bool        m_bFired = false;
};

struct Objective
{
    std::string                    m_Name = "_NO_OBJECTIVE_NAME_";
    std::string                    m_Description = "_NO_OBJECTIVE_DESCRIPTION_";
    std::vector<TriggerDefinition> m_Triggers;
    bool                           m_bAccomplished = false;
};

struct Mission
{
    std::string            m_Name = "_NO_MISSION_NAME_";
    std::string            m_Type = "_NO_MISSION_TYPE_";
    std::string            m_Goal = "_NO_MISSION_GOAL_";
    std::string            m_Prerequisite = "_NO_MISSION_PREREQUISITE_";
    std::string            m_Participants = "ALL";
    int32_t                m_Values[4] = { 0, 300, -1, 1 };
    std::vector<Objective> m_Objectives;
    bool                   m_bAccomplished = false;
};

// The one global campaign; its construction and destruction at program
// start and exit go through InitCampaignGlobal and DestroyCampaignGlobal.
struct Campaign
{
    Campaign();
    ~Campaign();

    bool                 m_bLoaded = false;
    std::string          m_Name = "_NO_CAMPAIGN_NAME_";
    std::string          m_Description = "_NO_GAMPAIGN_DESCRIPTION_";
    std::string          m_Type = "GENERIC";
    int32_t              m_VictoryScore = 1000;
    int32_t              m_TimeLimit = 10;
    std::vector<Mission> m_Missions;
    std::string          m_CurrentObjectiveNames[kObjectiveNames] = { "NONE", "NONE", "NONE", "NONE" };
    uint32_t             m_Generation = 0;      // counts resets; stale TriggerRefs resolve to null
    double               m_LastObjectiveNamesMs = 0.0;
};

// A campaign trigger named by position, valid for one load of one campaign.
struct TriggerRef
{
    const Campaign* m_pCampaign = nullptr;   // null: no definition
    uint32_t        m_Generation = 0;
    int32_t         m_Mission = -1;
    int32_t         m_Objective = -1;
    int32_t         m_Trigger = -1;
};

extern Campaign g_Campaign;

// Pop-up for an accomplished objective or mission (text, value, ms, kind);
// null shows nothing.
extern void (*g_pShowCampaignPopup)(const char* text, int32_t value, double durationMs, int32_t kind);

void InitCampaignGlobal();
void DestroyCampaignGlobal();

// Default values, no missions, all names "NONE"; references made before
// resolve to null afterwards.
void ResetCampaign(Campaign* campaign);
// Reads a campaign file into the global campaign (after ResetCampaign).
// False, logged, when the name leaves the data tree, the file does not
// load or its root is not a campaign.
bool LoadCampaignFile(const char* fileName);
// Clears every fired and accomplished flag of a loaded campaign.
void ResetCampaignTriggers(Campaign* campaign);
// Fires every open trigger of the global campaign with exactly this name.
void FireCampaignTrigger(const char* name);
// The first trigger of that name in a loaded campaign, in *out; false, with
// *out unchanged, otherwise.
bool FindTriggerDefinition(const char* name, const Campaign* campaign, TriggerRef* out);
// The trigger a reference names; null for no definition, a reference from
// an earlier load or indexes that no longer fit.
TriggerDefinition* ResolveTriggerRef(const TriggerRef& ref);

// The names of the first four open objectives, "NONE" for the rest.
void UpdateCurrentObjectiveNames();
// Refreshes the four objective names when more than 100 ms have passed
// since the last refresh; called every unpaused frame.
void UpdateObjectiveNamesTimer();

// Loads an XML file and prints its node tree on the console.
void DumpXmlFile(const char* fileName);
