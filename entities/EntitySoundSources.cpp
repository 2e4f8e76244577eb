/*
 * Finds the entity that should voice a looping vehicle sound. FindLoopSoundSource picks the loop's
 * test from kLoopTests. FindNearest runs that test over the entity table and keeps the living
 * match closest to the camera. The winner's position, engine RPM, aux angle and skid intensity
 * then fill the caller's source.
 */
#include "entities/EntitySoundSources.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "world/ControlModes.h"

#include <algorithm>
#include <initializer_list>

namespace
{
    typedef bool (*EntityTest)(CBaseEntity* entity);

    bool IsPlayers(CBaseEntity* entity)
    {
        // True for the controlled entity and for its parent; false for every entity when nothing
        // is controlled.
        return g_pControlledEntity && (entity == g_pControlledEntity || entity == g_pControlledEntity->m_pParent);
    }

    bool TypeIn(CBaseEntity* entity, std::initializer_list<int> types)
    {
        return std::find(types.begin(), types.end(), entity->m_Type) != types.end();
    }

    // Engine, rotor and train loops sound only for the player's entity or one whose cell flag is
    // set; the skid and horn tests skip this check.
    bool OnMarkedCell(CBaseEntity* entity) { return IsPlayers(entity) || GetEntityCellFlag(entity) != 0; }

    // The skid fields: m_SkidState holds the skid surface (0 dirt, 1 concrete)
    // and m_bFollowsStreetNodes marks the traffic manager's vehicles.
    bool SkidsOnDirt(CBaseEntity* e) { return e->m_SkidState == 0 && !e->m_bFollowsStreetNodes; }
    bool SkidsOnConcrete(CBaseEntity* e) { return e->m_SkidState == 1 && !e->m_bFollowsStreetNodes; }
    bool IsHelicopter(CBaseEntity* e) { return TypeIn(e, { 9, 184 }) && OnMarkedCell(e); }
    bool IsCargoTruck(CBaseEntity* e) { return e->m_Type == 12 && OnMarkedCell(e); }
    // The horn flag serves two loops: types 177 and 181 feed the siren, all others the horn, so
    // one entity never feeds both.
    bool IsHonking(CBaseEntity* e) { return e->m_bHorn && !TypeIn(e, { 177, 181 }); }
    bool IsDuneBuggy(CBaseEntity* e) { return TypeIn(e, { 13, 176, 180, 182 }) && OnMarkedCell(e); }
    bool IsTrain(CBaseEntity* e) { return e->m_Type == 183 && OnMarkedCell(e); }
    bool IsSirenOn(CBaseEntity* e) { return e->m_bHorn && TypeIn(e, { 177, 181 }); }
    bool IsHumvee(CBaseEntity* e) { return TypeIn(e, { 11, 175, 177, 178, 179, 181 }) && OnMarkedCell(e); }

    float RootCameraDistance(CBaseEntity* entity)
    {
        // A child entity is ranked by GetRootFloatProperty rather than by its own camera distance.
        return entity->m_pParent ? entity->GetRootFloatProperty() : entity->m_CameraDistance;
    }

    // The living entity nearest the camera that passes the test.
    CBaseEntity* FindNearest(EntityTest test)
    {
        CBaseEntity* best = nullptr;
        float bestDistance = 0.0f;
        for (CBaseEntity* entity : g_pEntities)
        {
            if (!entity || entity->m_State == kStateDead || !test(entity))
                continue;
            float distance = RootCameraDistance(entity);
            // The first match seeds the best. A later one replaces it only when strictly nearer,
            // so ties keep the earlier table entry.
            if (!best || distance < bestDistance)
            {
                best = entity;
                bestDistance = distance;
            }
        }
        return best;
    }

    struct LoopTest
    {
        int        loop;
        EntityTest test;
    };
    const LoopTest kLoopTests[] = {
        { CXAudio::kLoopHelicopter, IsHelicopter },     { CXAudio::kLoopCargoTruckEngine, IsCargoTruck },
        { CXAudio::kLoopDirtSkid, SkidsOnDirt },        { CXAudio::kLoopConcreteSkid, SkidsOnConcrete },
        { CXAudio::kLoopVehicleHorn, IsHonking },       { CXAudio::kLoopDuneBuggyEngine, IsDuneBuggy },
        { CXAudio::kLoopElevatedTrain, IsTrain },       { CXAudio::kLoopPoliceSiren, IsSirenOn },
        { CXAudio::kLoopHumveeEngine, IsHumvee },
    };
}

bool FindLoopSoundSource(int loop, LoopSoundSource* source)
{
    for (const LoopTest& entry : kLoopTests)
    {
        // The first entry for the loop decides. An unknown loop, or one with no passing entity,
        // returns false and leaves source untouched.
        if (entry.loop != loop)
            continue;
        CBaseEntity* entity = FindNearest(entry.test);
        if (!entity)
            return false;
        source->position = entity->m_vPosition;
        source->engineRPM = static_cast<float>(entity->GetEngineRPM());
        source->auxAngle = entity->m_AuxAngle;
        source->skidIntensity = entity->m_SkidIntensity;
        return true;
    }
    return false;
}
