/*
 * Copies a vehicle entity's tire-track time, skid state, skid intensity and speed into a record.
 * The physics updates that record for the entity's slot, using its vehicle definition row, and the
 * four values are written back.
 */
#include "entities/EntityVehicleReadBack.h"

#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "physics/Havok.h"
#include "physics/VehicleReadBack.h"

#include <algorithm>

void UpdateEntityVehicleState(CBaseEntity* entity)
{
    if (entity == nullptr || entity->m_pVehicle == nullptr || entity->m_ID < 0 || entity->m_ID >= kMaxEntities)
        return;
    // An out-of-range definition index is clamped. For example, -3 reads row 0.
    const int row = std::clamp(entity->GetVehicleDefinitionIndex(), 0, kMaxVehicleDefinitions - 1);
    VehicleOwnerState state = { entity->m_TireTrackTime, entity->m_SkidState, entity->m_SkidIntensity,
                                entity->m_Speed };
    CHavok::UpdateVehicleState(entity->m_ID, g_VehicleDefinitions[row], &state);
    entity->m_TireTrackTime = state.m_TireTrackTime;
    entity->m_SkidState = state.m_SkidState;
    entity->m_SkidIntensity = state.m_SkidIntensity;
    entity->m_Speed = state.m_Speed;
}
