#include "render/ParticleRing.h"

#include "engine/CallJournal.h"

int32_t g_ParticleRingWriteIndex = 0;

void AddParticleRingEntry(RingParticle* /*ring*/, float /*x*/, float /*y*/, float /*z*/,
                          float /*red*/, float /*green*/, float /*blue*/, float /*alpha*/,
                          float /*vx*/, float /*vy*/, float /*vz*/, float /*extra0*/,
                          float /*extra1*/, float /*extra2*/, float /*decay*/, uint8_t /*kind*/,
                          float /*spin*/, D3DXVECTOR3* /*follow*/)
{
    RecordCall("AddParticleRingEntry");
}

void UpdateParticleRing(RingParticle* /*ring*/, float /*frameStep*/)
{
    RecordCall("UpdateParticleRing");
}

void ClearParticleRing(RingParticle* /*ring*/)
{
    RecordCall("ClearParticleRing");
}
