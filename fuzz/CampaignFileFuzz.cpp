// A campaign file is named by a map, so it is outside input: any bytes must
// be read or refused with a message, and whatever is read must bear firing,
// lookups and the objective names: every trigger found by its name resolves
// to a trigger of that name, and firing never accomplishes an objective
// whose triggers have not all fired.
//
// The reader takes a path, so each input is written to "data\campaign.xml"
// in a data root of the target's own.
#include "engine/Console.h"
#include "platform/system/Paths.h"
#include "world/Campaign.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    bool WriteCampaign(const uint8_t* data, size_t size)
    {
        static const bool rooted = [] {
            char folder[] = "/tmp/campaignfuzzXXXXXX";
            const char* made = mkdtemp(folder);
            sys::SetDataRoot(made ? made : "/tmp");
            return sys::CreateDirectories("data");
        }();
        if (!rooted)
            return false;
        FILE* file = sys::OpenFile("data\\campaign.xml", "wb");
        if (file == nullptr)
            return false;
        const bool written = fwrite(data, 1, size, file) == size;
        fclose(file);
        return written;
    }

    void CheckObjectives()
    {
        for (const Mission& mission : g_Campaign.m_Missions)
            for (const Objective& objective : mission.m_Objectives)
            {
                bool allFired = true;
                for (const TriggerDefinition& trigger : objective.m_Triggers)
                    allFired = allFired && trigger.m_bFired;
                if (objective.m_bAccomplished && !allFired)
                    abort();
            }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteCampaign(data, size))
        return 0;
    ResetCampaign(&g_Campaign);
    if (!LoadCampaignFile("data\\campaign.xml"))
    {
        if (g_Campaign.m_bLoaded)
            abort();
        return 0;
    }
    for (const Mission& mission : g_Campaign.m_Missions)
        for (const Objective& objective : mission.m_Objectives)
            for (const TriggerDefinition& trigger : objective.m_Triggers)
            {
                TriggerRef ref;
                if (!FindTriggerDefinition(trigger.m_Name.c_str(), &g_Campaign, &ref))
                    abort();
                const TriggerDefinition* found = ResolveTriggerRef(ref);
                if (found == nullptr || found->m_Name != trigger.m_Name)
                    abort();
            }
    if (!g_Campaign.m_Missions.empty() && !g_Campaign.m_Missions[0].m_Objectives.empty() &&
        !g_Campaign.m_Missions[0].m_Objectives[0].m_Triggers.empty())
        FireCampaignTrigger(g_Campaign.m_Missions[0].m_Objectives[0].m_Triggers[0].m_Name.c_str());
    CheckObjectives();
    UpdateCurrentObjectiveNames();
    ResetCampaign(&g_Campaign);
    return 0;
}
