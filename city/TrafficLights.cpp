/*
 * Builds one light controller per road intersection from the traffic-light city markers and
 * advances their shared timetable. GenerateTrafficLightControllers gives every controller the same
 * phase start. It gathers the markers near each intersection into lights, each with a turned stop
 * zone and lamps taken from the model's joints. UpdateTrafficLights, throttled through
 * g_TrafficLightsLastUpdate, moves every controller through its yellow step and then its phase
 * change.
 */
#include "city/CityFloatRules.h"

#include "city/TrafficLights.h"

#include "city/CityMath.h"
#include "city/RoadSystem.h"
#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/GPUFoliage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

double g_TrafficLightsLastUpdate = 0.0;

namespace
{
    const float kModelScale = 0.225f;
    const float kRadiansToDegrees = 57.29577951309679f;
    const D3DXVECTOR3 kStopZoneReach(-300.0f, 0.0f, -1200.0f);   // model units, before the turn
    const D3DXVECTOR3 kStopZoneHalfExtents(35.0f, 7.5f, 20.0f);

    TrafficLight MakeUnusedLight()
    {
        TrafficLight light = {};
        light.state = -1;
        D3DXMatrixIdentity(&light.stopZoneTransform);
        return light;
    }

    TrafficLightController MakeController(int32_t intersection, double now)
    {
        TrafficLightController controller = {};
        controller.intersectionIndex = intersection;
        controller.phaseStartTime = now;
        controller.lightCount = 0;
        for (TrafficLight& light : controller.lights)
            light = MakeUnusedLight();
        return controller;
    }

    bool IsTrafficLightMarker(const FoliageMarker& marker)
    {
        if (marker.type >= kFoliageTypes)
            return false;
        return (g_FoliageTypes[marker.type].entityModel & 0xFFFF) == kTrafficLightModel;
    }

    // A model point turned by the rotation (divided by w) and scaled to the world.
    D3DXVECTOR3 TurnModelPoint(const D3DXVECTOR3& point, const D3DXMATRIX& rotation)
    {
        D3DXVECTOR4 turned;
        D3DXVec3Transform(&turned, &point, &rotation);
        return D3DXVECTOR3(turned.x / turned.w, turned.y / turned.w, turned.z / turned.w) * kModelScale;
    }

    D3DXVECTOR3 FirstKeyPosition(const SkinnedJoint& joint)
    {
        // With no position keys, the translation row of the joint's local bind matrix is used
        // instead.
        if (joint.m_NumPositionKeys > 0 && joint.m_pPositionKeys != nullptr)
            return joint.m_pPositionKeys[0].m_Position;
        return D3DXVECTOR3(joint.m_LocalBind(3, 0), joint.m_LocalBind(3, 1), joint.m_LocalBind(3, 2));
    }

    // The model's joints named with "light", at most four of them.
    void AddLamps(TrafficLight* light, const D3DXMATRIX& rotation)
    {
        // Every light reads the first mesh of the same model, so all lights get the same lamp
        // offsets, each turned by its own marker's angle; a missing mesh leaves the light with no
        // lamps.
        const CD3DSkinnedMesh* mesh = pEntityModels[kTrafficLightModel][0];
        if (mesh == nullptr)
            return;
        for (const SkinnedJoint& joint : mesh->m_Joints)
        {
            if (strstr(joint.m_Name, "light") == nullptr)
                continue;
            // Each further lamp joint logs its own warning and is skipped, so a model with six
            // lamp joints logs twice.
            if (light->lampCount >= kMaxTrafficLamps)
            {
                g_Console.Printf("WARNING: Traffic light model %d names more than %d lamps, '%s' ignored",
                                 kTrafficLightModel, kMaxTrafficLamps, joint.m_Name);
                continue;
            }
            light->lamps[light->lampCount++] = TurnModelPoint(FirstKeyPosition(joint), rotation) + light->position;
        }
    }

    TrafficLight MakeLight(const FoliageMarker& marker)
    {
        TrafficLight light = MakeUnusedLight();
        light.position = D3DXVECTOR3(marker.x, marker.y, marker.z);
        D3DXMATRIX rotation;
        D3DXMatrixRotationY(&rotation, -marker.angle);
        // At angle 0 the scaled reach is (-67.5, 0, -270): |z| is larger, so the light starts red.
        // A quarter turn makes |x| (270) the larger one, and the light starts green.
        const D3DXVECTOR3 reach = TurnModelPoint(kStopZoneReach, rotation);
        // Lights facing the two crossing directions start in opposite phases.
        light.state = std::fabs(reach.x) > std::fabs(reach.z) ? kTrafficLightGreen : kTrafficLightRed;
        RotateTransformY(&light.stopZoneTransform, marker.angle * kRadiansToDegrees);
        light.stopZoneTransform(3, 0) = marker.x + reach.x;
        // Raising the centre by the 7.5 half height puts the bottom of the zone at the marker's
        // height.
        light.stopZoneTransform(3, 1) = marker.y + kStopZoneHalfExtents.y + reach.y;
        light.stopZoneTransform(3, 2) = marker.z + reach.z;
        light.stopZoneHalfExtents = kStopZoneHalfExtents;
        light.lampCount = 0;
        AddLamps(&light, rotation);
        return light;
    }

    bool BelongsTo(const FoliageMarker& marker, const RoadIntersection& intersection)
    {
        const float dx = marker.x - intersection.position.x, dz = marker.z - intersection.position.z;
        // With a radius of 100, a marker closer than 200 in x-z belongs to the intersection.
        return std::sqrt(dx * dx + dz * dz) < 2.0f * intersection.radius;
    }

    void GatherLights(TrafficLightController* controller, const RoadIntersection& intersection)
    {
        // A negative marker count reads as 0 and one above the array is cut to its size; gathering
        // stops at the seventh light.
        const int markers = g_FoliageMarkerCount < 0 ? 0 : std::min(g_FoliageMarkerCount, kMaxFoliageMarkers);
        for (int m = 0; m < markers && controller->lightCount < kUsedTrafficLights; ++m)
        {
            const FoliageMarker& marker = g_FoliageMarkers[m];
            if (IsTrafficLightMarker(marker) && BelongsTo(marker, intersection))
                controller->lights[controller->lightCount++] = MakeLight(marker);
        }
    }

    void AdvanceController(TrafficLightController* controller)
    {
        const int lights = std::clamp(controller->lightCount, 0, kUsedTrafficLights);
        // A light green at phase start turns yellow on the first update past 10 s and red on the
        // first past 15 s, when a red one turns green. If updates pause for more than 15 s, one
        // call turns a green light yellow and then red.
        if (GetTimerTime() - controller->phaseStartTime > kTrafficLightYellowMs)
            for (int i = 0; i < lights; ++i)
                if (controller->lights[i].state == kTrafficLightGreen)
                    controller->lights[i].state = kTrafficLightYellow;
        const double now = GetTimerTime();
        if (now - controller->phaseStartTime <= kTrafficLightPhaseMs)
            return;
        for (int i = 0; i < lights; ++i)
        {
            TrafficLight& light = controller->lights[i];
            if (light.state == kTrafficLightRed)
                light.state = kTrafficLightGreen;
            else if (light.state == kTrafficLightYellow)
                light.state = kTrafficLightRed;
            controller->phaseStartTime = now;
        }
    }
}

void GenerateTrafficLightControllers()
{
    // Old controllers are cleared first, so calling this again does not add duplicates.
    g_TrafficLightControllers.clear();
    // All controllers share one phase start, so their lights change in step.
    const double now = GetTimerTime();
    for (size_t i = 0; i < g_RoadIntersections.size(); ++i)
    {
        TrafficLightController controller = MakeController(static_cast<int32_t>(i), now);
        GatherLights(&controller, g_RoadIntersections[i]);
        // A controller with no lights is still added, so entry i stays intersection i.
        g_TrafficLightControllers.push_back(controller);
    }
    g_Console.Printf("Generated %d City Traffic Light Controllers!", static_cast<int>(g_TrafficLightControllers.size()));
}

void UpdateTrafficLights()
{
    const double now = GetTimerTime();
    // A clock set back (a new timer) makes the next update due at once.
    if (now >= g_TrafficLightsLastUpdate && now - g_TrafficLightsLastUpdate < kTrafficLightUpdateMs)
        return;
    // The time is stamped before the round-over check, so while the round is over each call still
    // uses up the 100 ms interval.
    g_TrafficLightsLastUpdate = now;
    if (g_pEngineCore->m_RoundOver)
        return;
    for (TrafficLightController& controller : g_TrafficLightControllers)
        AdvanceController(&controller);
}
