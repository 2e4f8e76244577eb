// entities/Interactions.h
//
// A soldier on foot interacts with what it touches: it picks up weapons,
// medic kits, ammunition boxes, cash and briefcases, uses computers, enters
// and leaves vehicles, robs civilians and opens the headquarters menus.
//
// UpdateEntityInteractions rebuilds, at most every kInteractionSearchMs, the
// soldier's list of offered interactions (m_Interactions) from scratch:
// first the gameplay event triggers whose box overlaps the soldier's (each
// such trigger is also performed at once, so a trigger acts as soon as it is
// entered; tool-tips, doors and objectives are not offered in the list),
// then every other live entity close enough, in slot order. At most
// kMaxOfferedInteractions are offered; the rest wait for the soldier to
// step away from the first. For the controlled soldier the search also
// shows the prompt ("Press %s to %s", or the count when there are several)
// for kInteractionPromptMs; each search renews it.
//
// ProcessPlayerInteractions turns the player's keys into actions: the
// number keys 1 to 9 pick an offered interaction, the use key (or the pad's
// A button) takes the first. Both go through PerformGameplayEvent
// (world/GameplayEvents.h). A key acts at most every kInteractionKeyGapMs
// per soldier, and the use key at most once every kUseKeyRepeatMs however
// long it is held.
//
// What the two ask of the interface and the input devices goes through
// g_InteractionServices, filled by the program (program/GameHooksAI.cpp);
// tests put a table of their own there and kGameInteractionServices back.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CBaseEntity;
struct GameplayInteraction;

const double kInteractionSearchMs = 150.0;
const double kInteractionPromptMs = 300.0;
const double kInteractionKeyGapMs = 500.0;
const double kUseKeyRepeatMs = 1000.0;
const double kInteractionGUIQuietMs = 333.0;   // after the GUI's last input
const int    kMaxOfferedInteractions = 9;
const int    kInteractionPromptLength = 2048;  // a longer prompt is not shown
const uint16_t kInteractionPadButton = 0x1000; // the pad's A button
const uint8_t kFirstNumberKeyCode = 2;         // the key code of "1"; "9" is 10

// Entity types that the interactions single out (entity description
// numbers).
enum InteractionEntityType : int32_t
{
    INTERACTION_TYPE_VEHICLE_MODEL = 3,     // a vehicle whatever its class
    INTERACTION_TYPE_MEDIC_KIT     = 94,
    INTERACTION_TYPE_AMMO_BOX      = 95,
    INTERACTION_TYPE_COMPUTER      = 98,
    INTERACTION_TYPE_VIGILANTE_HQ  = 138,
    INTERACTION_TYPE_GANG_HQ       = 199,
};

// The text that marks an interaction made from a touched entity.
extern const char kEntityInteractionText[];

struct InteractionServices
{
    // Carries the interaction out for the entity in the slot; true when it
    // was consumed.
    bool   (*m_pfnPerformGameplayEvent)(const GameplayInteraction& interaction, int32_t entity);
    bool   (*m_pfnIsHQMenuOpen)();
    double (*m_pfnGetGUILastInputTime)();    // ms of the engine clock
    bool   (*m_pfnIsKeyboardCaptured)();     // a GUI text entry or the chat line takes the keys
    bool   (*m_pfnIsPaused)();
    bool   (*m_pfnIsKeyDown)(uint8_t keyCode);
    bool   (*m_pfnIsPadButtonDown)(uint16_t mask);
    void   (*m_pfnShowGameplayText)(double durationMs, int32_t length, const char* text);
};

extern InteractionServices       g_InteractionServices;
extern const InteractionServices kGameInteractionServices;

// The time of the last use-key action, shared by every soldier.
extern double g_LastUseKeyActionTime;

void UpdateEntityInteractions(CBaseEntity* soldier);
void ProcessPlayerInteractions(CBaseEntity* player);

// The interaction type that touching the entity offers the soldier, or -1.
int32_t GetEntityInteractionType(CBaseEntity* soldier, CBaseEntity* touched);
// Whether the touched entity offers the soldier anything at all.
bool    IsEntityInteractive(CBaseEntity* soldier, CBaseEntity* touched);
// Whether the entity is within the soldier's reach: the distance at which
// the interactions offer it (entering a vehicle, picking an item up). The
// game server holds the players' requests to the same reach.
bool    IsWithinInteractionReach(CBaseEntity* soldier, CBaseEntity* e);
