// render/TeamSelection.h
//
// The overlay for choosing a side: either the prompt "CLICK TO SELECT TEAM"
// centred 100 pixels above the bottom of the screen (black, shadowed one
// pixel down and right, then white), or the two team buttons side by side at
// the bottom centre, the chosen one in white and the other greyed. While the
// primary mouse button is down, a click inside a button's 128 x 64 corner
// area chooses its team, the first button tested first.
//
// Threads: main thread only, inside a sprite pass.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>

struct TeamSelectionScreen
{
    int                width = 0;
    int                height = 0;
    IDirect3DTexture9* buttons[2] = {};   // 256 x 128 each
    float              cursorX = 0.0f;
    float              cursorY = 0.0f;
    bool               primaryButtonDown = false;
};

extern uint8_t g_SecondTeamChosen;   // 0: the first team

// The team the click chooses (0 or 1), or the current choice when no button is hit.
uint8_t ChooseTeamButton(const TeamSelectionScreen& screen, uint8_t chosen);
void    DrawTeamSelection(const TeamSelectionScreen& screen, bool prompt);
