/*
 * Gives the network tests a harness world that skips city and physics, builds the rules'
 * description list, then writes the entity text it is given and empty vehicle and mod lists into
 * the harness's own root; it returns null, writing nothing, when the harness is not ready.
 */
#include "tests/net/NetTestWorld.h"

#include "tests/support/TempRoot.h"

std::unique_ptr<CWorldHarness> MakeNetTestWorld(const char* entityDescriptions)
{
    WorldHarnessSettings settings;
    settings.m_bCity = false;
    settings.m_bPhysics = false;
    settings.m_StartMs = 1000.0;
    auto harness = std::make_unique<CWorldHarness>(settings);
    if (!harness->Ready())
        return nullptr;
    harness->MakeRulesDescriptionList();
    const TempRoot& root = harness->Root();
    root.WriteFile("data/EntityDescriptions.xml", entityDescriptions);
    root.WriteFile("data/VehicleDescriptions.xml", "<Vehicles/>\n");
    root.WriteFile("data/ModEntityDescriptions.xml", "<Entities/>\n");
    return harness;
}
