// The checks of a soldier's state as a server sent it. Animation ids pick
// slots of the soldier animation set and times are seconds into their
// animations; the orientation's rows are axes. A state from the network is
// outside input: what cannot be used is replaced by the nearest sound
// value, with one line per soldier and state.
#include "entities/SoldierEntity.h"

#include "engine/Console.h"
#include "models/CharacterAnimationSet.h"

#include <cmath>

namespace
{
    const float kUnitTolerance = 0.01f;

    bool IsValidAnimation(int32_t id)
    {
        return id >= 0 && id < kNumCharacterAnimations;
    }

    // A time is the seconds into its animation (the clock runs on past the
    // end of a soldier without a loaded animation set), so only a negative
    // or non-finite one is refused.
    bool SaneTime(float* time)
    {
        if (!std::isfinite(*time) || *time < 0.0f)
        {
            *time = 0.0f;
            return false;
        }
        return true;
    }

    bool IsUnitAxis(const D3DXMATRIX& m, int row)
    {
        const float x = m(row, 0), y = m(row, 1), z = m(row, 2);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return false;
        return std::fabs(sqrtf(x * x + y * y + z * z) - 1.0f) <= kUnitTolerance;
    }
}

bool SanitizeSoldierNetworkPose(CSoldierEntity* soldier)
{
    if (soldier == nullptr)
        return false;
    bool sound = true;
    for (int32_t* id : { &soldier->m_AnimIdA, &soldier->m_AnimIdB })
    {
        if (!IsValidAnimation(*id))
        {
            *id = 0;
            sound = false;
        }
    }
    sound = SaneTime(&soldier->m_AnimTimeA) && sound;
    sound = SaneTime(&soldier->m_AnimTimeB) && sound;
    if (!std::isfinite(soldier->m_AnimSpeed))
    {
        soldier->m_AnimSpeed = 0.0f;
        sound = false;
    }
    if (!std::isfinite(soldier->m_Heading))
    {
        soldier->m_Heading = 0.0f;
        sound = false;
    }
    if (!IsUnitAxis(soldier->m_matOrientation, 0) || !IsUnitAxis(soldier->m_matOrientation, 1) ||
        !IsUnitAxis(soldier->m_matOrientation, 2))
    {
        soldier->UpdateFacing();
        sound = false;
    }
    if (!sound)
        g_Console.Printf("WARNING! CSoldierEntity::[Refused parts of the network state of soldier %d]", soldier->m_ID);
    return sound;
}
