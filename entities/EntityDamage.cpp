#include "entities/EntityDamage.h"

#include "engine/CallJournal.h"
#include "entities/BaseEntity.h"

// A seated entity takes no impact damage; the last impact's direction and
// attacker win.
void CBaseEntity::AddImpactDamage(float amount, float dx, float dy, float dz, int32_t attacker)
{
    if (m_Seat != -1)
        return;
    m_ImpactDamage += amount;
    m_vImpactDirection = D3DXVECTOR3(dx, dy, dz);
    m_ImpactAttacker = attacker;
}

void CBaseEntity::ApplyDamage(int32_t /*damage*/, int32_t /*attacker*/, D3DXVECTOR3 /*hitDirection*/,
                              uint8_t /*hitLocation*/, uint8_t /*impulse*/, float /*strengthC*/,
                              float /*strengthD*/)
{
    RecordCall("CBaseEntity::ApplyDamage");
}

void KillEntity(CBaseEntity* /*entity*/, D3DXVECTOR3 /*hitDirection*/, uint8_t /*hitLocation*/,
                int32_t /*attacker*/, bool /*silent*/, float /*impulseA*/, float /*impulseB*/,
                bool /*hardHit*/)
{
    RecordCall("KillEntity");
}
