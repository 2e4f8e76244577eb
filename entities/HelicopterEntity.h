// entities/HelicopterEntity.h
//
// CHelicopterEntity is the class of physics type 5. A helicopter has no
// physics vehicle: the class flies it itself, by the player's fixed keys or
// along its path at the cruising height 1773.5; the dropship (type 9) opens
// its doors on command and, while they are fully open, drops a soldier 75
// units behind it every 500 ms until its 16 are gone. Low over the ground
// the dropship and type 184 raise rotor wash (spray over water). It is not
// placed on the ground when it is made.
//
// Each update of a living helicopter measures its height over the ground
// (or the water where that is higher), makes the rotor wash, and, unless
// the player flies it, turns the rotor, drops troops and flies its path
// (entities/CraftMotion.h, turning at 45 degrees a second);
// UpdateAltitude then ends every update: below the landing height (8.3
// above ground level, 16 for type 15) the helicopter sits level on it,
// above it the up axis leans with the velocity and the engine's sway clock,
// and the orientation is rebuilt from m_Heading (row 0 right, row 1 up,
// row 2 forward, the forward axis at the heading's angle).
//
// The troops are soldiers of type 4 (type 5 for team 1) with the dropship's
// team, given a weapon id from 1, 2, 3, 5, 6 and 7; the weapon table fills
// only ids 11 to 19, so they land unarmed. A connected client drops none:
// the server owns the shared slots and its dropship drops them.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

const int32_t kDropshipTroops = 16;

// Helicopter types with rules of their own.
enum HelicopterType : int32_t
{
    HELICOPTER_TYPE_DROPSHIP   = 9,     // doors, troops, rotor wash
    HELICOPTER_TYPE_TALL       = 15,    // lands 16 above ground level
    HELICOPTER_TYPE_GUNSHIP    = 184,   // rotor wash
};

// The soldiers a dropship drops, by its team.
const int16_t kDropshipTroopType      = 4;
const int16_t kDropshipTroopTypeTeam1 = 5;

const float  kHelicopterGroundLevel   = 1523.5f;
const float  kHelicopterCruiseHeight  = 1773.5f;   // the height of path flight
const float  kHelicopterLanding       = 8.3f;      // above ground level
const float  kHelicopterTallLanding   = 16.0f;     // type 15
const double kTroopDropMs             = 500.0;
const float  kTroopDropDistance       = 75.0f;     // behind the dropship
const double kDoorToggleMs            = 3000.0;
const double kHelicopterCameraCycleMs = 1000.0;
const float  kRotorWashHeight         = 100.0f;    // wash only below this
const float  kRotorWashLevel          = 1528.5f;   // the wash centres' height

// Rotor-wash repetitions for a camera distance and view flag.
int32_t GetRotorWashRepetitions(float cameraDistance, bool inView);

// The fixed flight keys of one frame.
struct HelicopterKeys
{
    bool turnLeft = false;    // A
    bool turnRight = false;   // D
    bool forward = false;     // W
    bool backward = false;    // S
    bool climb = false;       // Q
    bool descend = false;     // Z
};

class CHelicopterEntity : public CBaseEntity
{
public:
    CHelicopterEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    void    RenderHUD(uint8_t show) override;
    void    ProcessInput() override;
    int32_t GetPhysicsType() override;

    // Height, landing rule and the tilted orientation; ends every update.
    void    UpdateAltitude();
    // One frame of the flight keys over dt seconds: turn, climb and speed.
    void    ApplyFlightKeys(const HelicopterKeys& keys, float dt);
    // The HUD's text block.
    void    MakeHudText(char* text, int size);

    float   m_AltitudeOverGround;             // height above ground level
    float   m_YawRate;                        // degrees per second
    float   m_ClimbRate;                      // units per second
    double  m_RotorWashTime;                  // last rotor-wash burst
    double  m_TroopDropTime;                  // last dropped soldier; construction time at first
    int32_t m_TroopsLeft;                     // soldiers the dropship can still drop

private:
    void MakeRotorWash(double now);
    void WashAround(const D3DXVECTOR3& centre, bool water);
    void DropTroops(double now);
    void PlaceCamera();
};
