// world/Campaign.h
//
// A world can carry a campaign: a goal structure of missions, each made of
// objectives, each completed by named triggers. The campaign is read from
// the gameplay definition file that the saved world names into one global
// Campaign record. A trigger volume that an entity walks into fires the
// campaign trigger of the same name; when all triggers of an objective have
// fired the objective is accomplished, when all its objectives are the
// mission is, and when every mission is the campaign has reached its end.
//
// The HUD shows the names of the first four open objectives, which the frame
// refreshes through UpdateObjectiveNamesTimer.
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
};

extern Campaign g_Campaign;

void InitCampaignGlobal();
void DestroyCampaignGlobal();

// Refreshes the four objective names when more than 100 ms have passed
// since the last refresh; called every unpaused frame.
void UpdateObjectiveNamesTimer();

// Loads an XML file and prints its node tree on the console.
void DumpXmlFile(const char* fileName);
