// entities/CraftControls.h
//
// The opening of the player's frame in a self-moving craft (the helicopter,
// the boats and the airship), and the boat keys that the boats and the
// airship read. Nothing is read while a GUI window is open or the game is
// paused; otherwise the use time is stamped, the step since the last input
// taken (capped at the class's limit) and the turret-aim flag cleared, so
// the aim camera holds only in a frame that sets it again.
//
// The boat keys are the four boat actions of the key-binding table (36 to
// 39); none is read while text entry is active, and in the same pass the
// zoom keys change the driving camera's distance.
//
// Threads: main thread only.
#pragma once

class CBaseEntity;

// The boat keys of one frame.
struct BoatKeys
{
    bool accelerate = false;   // action 36
    bool slowDown = false;     // action 37
    bool turnLeft = false;     // action 38
    bool turnRight = false;    // action 39
};

// What the boat keys ask of the helm: the later key of each pair wins
// (right over left, accelerate over slow down).
struct BoatHelm
{
    float turnRate = 0.0f;       // degrees a second
    float rudder = 0.0f;         // radians
    float acceleration = 0.0f;   // speed a second
};

// The helm for the keys: turning left at +turnRate with leftRudder, right
// at -turnRate with -leftRudder; slowing down at backward, accelerating at
// forward.
BoatHelm TakeBoatHelm(const BoatKeys& keys, float turnRate, float leftRudder, float forward, float backward);

// False while a GUI window is open or the game is paused (nothing is read
// then); else stamps the use time, writes the step in seconds (at most
// maxStepMs) and the time, and clears the turret-aim flag.
bool BeginCraftInput(CBaseEntity& craft, double maxStepMs, double* now, float* dt);

// The boat keys held now (none during text entry), with the zoom step.
BoatKeys ReadBoatKeys(double now);

// The right mouse button is held by a living craft's player: the aim
// camera flag is set and true returned.
bool BeginCraftAim(const CBaseEntity& craft);

// The aim pitch (m_AnimSpeed) less the mouse's vertical movement at the
// sensitivity setting, within minPitch..maxPitch radians.
void TurnCraftAimPitch(CBaseEntity& craft, float mouseY, float minPitch, float maxPitch);
