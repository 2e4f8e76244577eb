// ui/HelpPopups.h
//
// In offline play the game teaches its controls with picture cards that
// appear at the right edge of the screen some time after an event: the
// welcome and on-foot cards when a world starts, the vehicle card on entering
// a vehicle, the weapon card when the player's character gets a weapon. Cards
// queue up; once due they stay available and the player pages through the
// cards already shown. A card id is queued at most once per world; nothing is
// queued or drawn while the game is connected to a server.
//
// ResetHelpPopups empties the queue (at start-up and when a world starts);
// QueueHelpPopup adds a card; the soldier and vehicle HUDs update and draw
// the queue in both HUD passes.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CGameEngine;

struct HelpPopupEntry
{
    int32_t id;            // card id
    uint8_t shown;
    double  delayMs;
    double  queuedMs;      // engine timer
};

void ResetHelpPopups();
// False while connected to a server or when the id is already queued.
bool QueueHelpPopup(CGameEngine* engine, int id, double delayMs);
// Once in each HUD pass (0 the picture, 1 the caption): the cards due by now
// become shown (the last of them current), the help keys page over the shown
// cards in queue order, a change beeps and reloads the picture; the card is
// drawn in a 300 x 300 (scaled) panel at the top right.
void UpdateHelpPopups(CGameEngine* engine, int pass);
// The picture of a card id ("HelpPopUp0_Default.tga" for an unknown id).
const char* HelpPopupPicture(int id);
// Releases the current card's texture (device reset, shutdown).
void ReleaseHelpPopupCard();

extern std::vector<HelpPopupEntry> g_HelpPopups;   // in queueing order
extern int32_t g_iCurrentHelpPopup;                // card on screen, -1 none
extern int32_t g_iHelpPopupsPending;               // not yet due, recounted every update
extern int32_t g_iHelpPopupsShown;                 // already shown, recounted every update
extern double  g_dHelpPageTurnMs;
extern double  g_dHelpPopupResetMs;
