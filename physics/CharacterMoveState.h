// physics/CharacterMoveState.h
//
// The movement record of one character body. Each soldier-like entity keeps
// one in its entity record; CHavok::UpdateCharacterMovement rewrites it every
// frame (main thread, after the frame's physics step) and the entity's
// animation reads the move state from it.
#pragma once

#include "platform/d3d9/D3D9Types.h"

// Move states set by the movement rule.
const int kMoveStateNormal  = 0;
const int kMoveStateFalling = 2;
const int kMoveStateJumping = 5;

struct CharacterMoveState
{
    double      m_AirTime = 0.0;     // seconds since the body last had support; 0 on the ground
    int         m_MoveState = kMoveStateNormal;
    D3DXVECTOR3 m_Velocity;          // the velocity last given to the body
};
