// physics/HavokCharacter.cpp
//
// Character bodies: creation with the two shared shapes (standing and
// crouching hulls), the shape switch, and the per-frame movement rule with its
// falling and landing behaviour.
#include "physics/Havok.h"

#include "physics/CharacterBody.h"
#include "physics/CharacterMoveState.h"

void CHavok::CreateCharacterBody(CCharacterBody** /*body*/, int /*entitySlot*/, float /*x*/, float /*y*/,
                                 float /*z*/)
{
}

void CHavok::SwitchCharacterShape(CCharacterBody* /*body*/, bool /*crouching*/)
{
}

void CHavok::SetCharacterPosition(CCharacterBody* /*body*/, float /*x*/, float /*y*/, float /*z*/)
{
}

D3DXVECTOR3 CHavok::GetCharacterPosition(CCharacterBody* /*body*/)
{
    return D3DXVECTOR3();
}

void CHavok::SetCharacterRotation(CCharacterBody* /*body*/, const D3DXMATRIX& /*rotation*/)
{
}

void CHavok::UpdateCharacterMovement(CharacterMoveState* /*state*/, CCharacterBody* /*body*/,
                                     float /*wantedX*/, float /*wantedY*/, float /*wantedZ*/,
                                     float /*extraX*/, float /*extraY*/, float /*extraZ*/, bool /*jumping*/)
{
}

void CHavok::ApplyCharacterImpulse(CCharacterBody* /*body*/, float /*x*/, float /*y*/, float /*z*/)
{
}
