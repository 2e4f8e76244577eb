#include "net/TestJoinHook.h"

#include "city/WorldStart.h"
#include "engine/Console.h"
#include "engine/EngineState.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "net/ClientServices.h"
#include "platform/net/RakPeer.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    enum JoinState
    {
        kJoinUnread, kJoinOff, kJoinWaitingForWorld, kJoinConnecting, kJoinEntering, kJoinInWorld, kJoinLeaving, kJoinDone,
        kJoinWatching
    };

    const double kWalkMs          = 2000.0;
    const float  kMovedDistance   = 5.0f;
    const int    kMaxChatText     = 127;
    const double kMaxSeconds      = 600.0;
    const double kLeaveMs         = 1000.0;   // for the disconnection to reach the server before the exit
    const int32_t kStartMultiplayerMapAction = 33;   // the GUI's action that starts a server's map
    const int32_t kEnterMainMenuAction = 9;          // asked for when the connection ends
    const int32_t kStartOfflinePracticeAction = 6;   // the GUI's action that starts offline practice
    const int    kMaxSteps        = 8;
    const int    kMaxStepLength   = 64;
    const double kStepMs          = 1500.0;   // longer than every request's interval
    const double kDriveMs         = 4000.0;   // how long "drive" holds the accelerator
    const float  kPickUpSearch    = 30.0f;    // how far the hook looks for a weapon to pick up
    const float  kVehicleSearch   = 60.0f;    // how far the hook looks for a vehicle to enter

    struct TestJoin
    {
        JoinState state = kJoinUnread;
        char      host[64] = {};
        int       port = 0;
        double    seconds = 0.0;
        char      chat[kMaxChatText + 1] = {};
        bool      walk = false;
        double    connectTime = 0.0;
        double    walkStartTime = -1.0;
        bool      walking = false;
        bool      mapStarted = false;
        bool      wasConnected = false;
        double    leaveTime = 0.0;
        D3DXVECTOR3 walkFrom;
        char      steps[kMaxSteps][kMaxStepLength] = {};
        int       stepCount = 0;
        int       nextStep = 0;
        double    nextStepTime = -1.0;
        bool      driving = false;
        int32_t   drivenVehicle = -1;
        D3DXVECTOR3 driveFrom;
        bool      watchArrived = false;   // watching: the player has had his soldier in this connection
    };

    // Where each shared entity was first seen, and whether it has moved.
    struct Watched
    {
        bool        seen = false;
        bool        moved = false;
        D3DXVECTOR3 first;
        char        said[kMaxStepLength] = {};
        int32_t     seatedIn = -1;     // the vehicle another player's soldier sits in
        bool        driven = false;    // a vehicle another player's soldier has sat in
    };

    TestJoin s_Join;
    Watched  s_Watched[kSharedEntitySlots];
    void (*s_pfnGamePerformMenuAction)(int32_t, int32_t) = nullptr;

    // The requests' script: steps separated by ';', blanks around them
    // dropped; at most kMaxSteps, each cut to kMaxStepLength - 1 characters.
    void ReadSteps()
    {
        const char* text = getenv(kTestRequestsVariable);
        while (text != nullptr && *text != '\0' && s_Join.stepCount < kMaxSteps)
        {
            while (*text == ' ' || *text == ';')
                ++text;
            const char* end = strchr(text, ';');
            size_t length = end ? size_t(end - text) : strlen(text);
            while (length > 0 && text[length - 1] == ' ')
                --length;
            if (length > 0)
                snprintf(s_Join.steps[s_Join.stepCount++], kMaxStepLength, "%.*s", int(length), text);
            text = end ? end + 1 : nullptr;
        }
    }

    bool ReadVariable()
    {
        const char* text = getenv(kTestJoinVariable);
        if (text == nullptr)
            return false;
        char host[64] = {};
        int port = 0;
        double seconds = 0.0;
        int used = 0;
        if (sscanf(text, "%63[^: ]:%d %lf%n", host, &port, &seconds, &used) != 3 || port < 1 || port > 65535 ||
            !(seconds > 0.0 && seconds <= kMaxSeconds))
        {
            g_Console.Printf("CClient::[Test join: '%s' is not \"<host>:<port> <seconds> [<chat text>]\"; no join]", text);
            return false;
        }
        const char* chat = text + used;
        while (*chat == ' ')
            ++chat;
        snprintf(s_Join.host, sizeof(s_Join.host), "%s", host);
        snprintf(s_Join.chat, sizeof(s_Join.chat), "%s", chat);
        s_Join.port = port;
        s_Join.seconds = seconds;
        s_Join.walk = getenv(kTestWalkVariable) != nullptr;
        ReadSteps();
        return true;
    }

    void PushKey(SDL_Scancode key, bool down)
    {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        if (SDL_PushEvent(&event) != 1)
            g_Console.Printf("CClient::[Test join: the synthetic input was refused: %s]", SDL_GetError());
    }

    // Menu action 33 as the start screen will run it: the map starts by
    // spawning the world; every other action goes to the game's answer.
    void PerformMenuAction(int32_t action, int32_t value)
    {
        // The main menu that a lost connection asks for would clear the
        // world the hook still counts; the hook ends the run itself.
        if (action == kEnterMainMenuAction)
            return;
        if (action != kStartMultiplayerMapAction)
        {
            s_pfnGamePerformMenuAction(action, value);
            return;
        }
        // An offline round that ended before the join does not carry into
        // the server's map: its end stops the soldier's movement.
        g_GameOverFlag = 0;
        g_Engine.m_RoundOver = false;
        g_Console.Printf("----- Starting map #%d '%s', Gameplay %d. -----", value, "Map Name", g_Client.m_GameplayMode);
        g_GameWorld.SpawnAll();
        g_Console.Printf("Finished starting MULTIPLAYER game...");
        s_Join.mapStarted = true;
    }

    void Connect()
    {
        s_pfnGamePerformMenuAction = g_ClientServices.m_pfnPerformMenuAction;
        g_ClientServices.m_pfnPerformMenuAction = &PerformMenuAction;
        g_Console.Printf("CClient::[Test join: joining %s:%d for %.0f s]", s_Join.host, s_Join.port, s_Join.seconds);
        g_Client.Connect(s_Join.host, s_Join.port);
        s_Join.connectTime = GetTimerTime();
        s_Join.state = kJoinConnecting;
    }

    void EnterWorld()
    {
        g_Client.SendJoinGameWorldRequest(static_cast<int16_t>(kVigilanteType));
        g_PendingControl = 1;
        s_Join.state = kJoinEntering;
    }

    // The start screen is shown once the server's player records name this
    // player.
    bool HasOwnPlayerRecord()
    {
        const int slot = g_LocalPlayerSlot;
        return slot >= 0 && slot < kMaxPlayerSlots && g_Client.m_PlayerInUse[slot] != 0;
    }

    bool IsOwnSoldierControlled()
    {
        const int slot = g_LocalPlayerSlot;
        if (slot < 0 || slot >= kMaxPlayerSlots || g_pControlledEntity == nullptr)
            return false;
        return g_pControlledEntity->m_ID == g_Client.m_PlayerCharacterEntity[slot];
    }

    void StartWalking()
    {
        PushKey(SDL_SCANCODE_W, true);
        s_Join.walking = true;
        s_Join.walkStartTime = GetTimerTime();
        s_Join.walkFrom = g_pControlledEntity->m_vPosition;
    }

    void ArriveInWorld()
    {
        g_Console.Printf("Test join: in the world as entity %d", g_pControlledEntity->m_ID);
        if (s_Join.chat[0] != '\0')
            g_Client.SendChat(s_Join.chat);
        if (s_Join.walk)
            StartWalking();
        s_Join.state = kJoinInWorld;
    }

    bool IsOtherPlayersSoldier(int index)
    {
        for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
            if (slot != g_LocalPlayerSlot && g_Client.m_PlayerInUse[slot] && g_Client.m_PlayerCharacterEntity[slot] == index)
                return true;
        return false;
    }

    // Another player's soldier got into a vehicle or out of one (the seat
    // table the server sends): logged once a change. The vehicle's own
    // watch starts again from where it stands, so that its move counts
    // from the moment it has a driver.
    void WatchSeat(int index, Watched& w)
    {
        const int32_t seat = FindSeatByOccupant(index);
        const int32_t vehicle = seat >= 0 ? g_SeatTable[seat].m_Vehicle : -1;
        if (vehicle == w.seatedIn)
            return;
        if (vehicle >= 0 && vehicle < kSharedEntitySlots && g_pEntities[vehicle] != nullptr)
        {
            Watched& car = s_Watched[vehicle];
            car.driven = true;
            car.moved = false;
            car.seen = true;
            car.first = g_pEntities[vehicle]->m_vPosition;
            g_Console.Printf("Test join: entity %d sits in vehicle %d", index, vehicle);
        }
        else
            g_Console.Printf("Test join: entity %d left vehicle %d", index, w.seatedIn);
        w.seatedIn = vehicle;
    }

    void WatchSharedEntities()
    {
        for (int index = 0; index < kSharedEntitySlots; ++index)
        {
            const CBaseEntity* e = g_pEntities[index];
            Watched& w = s_Watched[index];
            if (e == nullptr)
                continue;
            if (e->m_SpeechText[0] != '\0' && strncmp(w.said, e->m_SpeechText, sizeof(w.said) - 1) != 0 &&
                IsOtherPlayersSoldier(index))
            {
                snprintf(w.said, sizeof(w.said), "%s", e->m_SpeechText);
                g_Console.Printf("Test join: entity %d says '%s'", index, w.said);
            }
            if (!w.seen)
            {
                w.seen = true;
                w.first = e->m_vPosition;
                continue;
            }
            if (IsOtherPlayersSoldier(index))
                WatchSeat(index, w);
            // Across the ground: a soldier that only settles onto it has not moved.
            const D3DXVECTOR3 d = e->m_vPosition - w.first;
            const float distance = sqrtf(d.x * d.x + d.z * d.z);
            if (w.moved || !(distance >= kMovedDistance))
                continue;
            w.moved = true;
            if (IsOtherPlayersSoldier(index))
                g_Console.Printf("Test join: entity %d moved %.1f", index, distance);
            else if (w.driven)
                g_Console.Printf("Test join: vehicle %d moved %.1f", index, distance);
        }
    }

    int32_t ControlledCash() { return g_pControlledEntity ? g_pControlledEntity->m_Cash : 0; }
    int32_t ControlledWeapon() { return g_pControlledEntity ? g_pControlledEntity->m_Inventory[0].m_Weapon : -1; }

    bool IsWeaponPickUp(CBaseEntity* e)
    {
        const int32_t row = FindWeaponByPickupModel(e->m_Type);
        return row != -1 && row != kWeaponNone;
    }

    bool IsVehicle(CBaseEntity* e)
    {
        const int32_t physics = e->GetPhysicsType();
        return (physics >= kPhysicsTreaded && physics <= kPhysicsWatercraft) || physics == kPhysicsZeppelin;
    }

    // The nearest shared entity of the kind within the range, or -1.
    int32_t NearestShared(bool (*isKind)(CBaseEntity*), float range)
    {
        int32_t found = -1;
        float best = range;
        for (int index = 0; index < kSharedEntitySlots && g_pControlledEntity != nullptr; ++index)
        {
            CBaseEntity* e = g_pEntities[index];
            if (e == nullptr || e == g_pControlledEntity || !isKind(e))
                continue;
            const D3DXVECTOR3 d = e->m_vPosition - g_pControlledEntity->m_vPosition;
            const float distance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
            if (distance < best)
            {
                best = distance;
                found = index;
            }
        }
        return found;
    }

    // The vehicle the player sits in, or nullptr.
    CBaseEntity* OwnVehicle()
    {
        const int32_t seat = g_pControlledEntity ? FindSeatByOccupant(g_pControlledEntity->m_ID) : -1;
        const int32_t vehicle = seat >= 0 ? g_SeatTable[seat].m_Vehicle : -1;
        return vehicle >= 0 && vehicle < kMaxEntities ? g_pEntities[vehicle] : nullptr;
    }

    // Driving holds the forward key from its step to the next one.
    void StartDriving()
    {
        CBaseEntity* vehicle = OwnVehicle();
        if (vehicle == nullptr)
        {
            g_Console.Printf("Test join: not in a vehicle; nothing to drive");
            return;
        }
        s_Join.driving = true;
        s_Join.drivenVehicle = vehicle->m_ID;
        s_Join.driveFrom = vehicle->m_vPosition;
        PushKey(SDL_SCANCODE_W, true);
    }

    void StopDriving()
    {
        if (!s_Join.driving)
            return;
        PushKey(SDL_SCANCODE_W, false);
        s_Join.driving = false;
        const CBaseEntity* vehicle = g_pEntities[s_Join.drivenVehicle];
        if (vehicle != nullptr)
            g_Console.Printf("Test join: drove vehicle %d from (%.1f, %.1f) to (%.1f, %.1f)", s_Join.drivenVehicle,
                             s_Join.driveFrom.x, s_Join.driveFrom.z, vehicle->m_vPosition.x, vehicle->m_vPosition.z);
    }

    void RunStep(const char* step)
    {
        g_Console.Printf("Test join: step '%s', cash %d, weapon %d", step, ControlledCash(), ControlledWeapon());
        int type = 0;
        if (sscanf(step, "buy %d", &type) == 1)
            g_Client.SendBuyItemRequest(static_cast<uint16_t>(type));
        else if (strcmp(step, "drop") == 0)
            g_Client.SendDropItemRequest();
        else if (strcmp(step, "pickup") == 0)
        {
            const int32_t item = NearestShared(&IsWeaponPickUp, kPickUpSearch);
            g_Console.Printf("Test join: picking up entity %d", item);
            if (item != -1)
                g_Client.SendPickUpItemRequest(item);
        }
        else if (strcmp(step, "enter") == 0)
        {
            const int32_t vehicle = NearestShared(&IsVehicle, kVehicleSearch);
            g_Console.Printf("Test join: entering vehicle %d", vehicle);
            if (vehicle != -1)
                g_Client.SendChangeVehicleRequest(vehicle);
        }
        else if (strcmp(step, "drive") == 0)
            StartDriving();
        else if (strcmp(step, "walk") == 0 && g_pControlledEntity != nullptr)
            StartWalking();
        else if (strcmp(step, "leave") == 0)
            g_Client.SendChangeVehicleRequest(-1);
        else if (strncmp(step, "speak ", 6) == 0 && g_pControlledEntity != nullptr)
            g_Client.SendSpeak(step + 6, g_pControlledEntity->m_ID);
        else
            g_Console.Printf("CClient::[Test join: step '%s' is not buy N, drop, pickup, enter, drive, leave, walk or speak TEXT]",
                             step);
    }

    // One step of the script every kStepMs once in the world and done walking.
    void RunSteps(double now)
    {
        if (s_Join.state != kJoinInWorld || s_Join.walking || s_Join.stepCount == 0 || s_Join.nextStep > s_Join.stepCount)
            return;
        if (s_Join.nextStepTime < 0.0)
            s_Join.nextStepTime = now;
        if (now < s_Join.nextStepTime)
            return;
        StopDriving();
        if (s_Join.nextStep == s_Join.stepCount)
            g_Console.Printf("Test join: requests done, cash %d, weapon %d", ControlledCash(), ControlledWeapon());
        else
            RunStep(s_Join.steps[s_Join.nextStep]);
        ++s_Join.nextStep;
        s_Join.nextStepTime = now + (s_Join.driving ? kDriveMs : kStepMs);
    }

    void Finish()
    {
        if (s_Join.walking || s_Join.driving)
            PushKey(SDL_SCANCODE_W, false);
        int shared = 0, moved = 0, chat = 0;
        for (int index = 0; index < kSharedEntitySlots; ++index)
        {
            shared += g_pEntities[index] != nullptr;
            moved += s_Watched[index].moved;
        }
        for (int line = 0; line < kChatLineCount; ++line)
            chat += g_Client.m_ChatLineKinds[line] == -1 && g_Client.m_ChatLines[line][0] != '\0';
        g_Client.Disconnect();
        g_Console.Printf("Test join: %d shared entities, %d moved, %d chat lines", shared, moved, chat);
        g_ClientServices.m_pfnPerformMenuAction = s_pfnGamePerformMenuAction;
        s_Join.leaveTime = GetTimerTime();
        s_Join.state = kJoinLeaving;
    }

    // The frames after the disconnection send it; then the program ends.
    void Leave(double now)
    {
        const bool closed = g_Client.m_pPeer == nullptr || g_Client.m_pPeer->NumberOfConnections() == 0;
        if (!closed && now - s_Join.leaveTime < kLeaveMs)
            return;
        s_Join.state = kJoinDone;
        g_Engine.SetEngineState(ENGINE_STATE_EXITING);
    }

    void Step(double now)
    {
        const bool connected = g_Client.IsConnected();
        s_Join.wasConnected = s_Join.wasConnected || connected;
        if (now - s_Join.connectTime >= s_Join.seconds * 1000.0 || (s_Join.wasConnected && !connected))
        {
            Finish();
            return;
        }
        if (s_Join.state == kJoinConnecting && s_Join.mapStarted && HasOwnPlayerRecord())
            EnterWorld();
        if (s_Join.state == kJoinEntering && IsOwnSoldierControlled())
            ArriveInWorld();
        if (s_Join.walking && now - s_Join.walkStartTime >= kWalkMs)
        {
            PushKey(SDL_SCANCODE_W, false);
            s_Join.walking = false;
            if (g_pControlledEntity != nullptr)
                g_Console.Printf("Test join: walked from (%.1f, %.1f) to (%.1f, %.1f)", s_Join.walkFrom.x, s_Join.walkFrom.z,
                                 g_pControlledEntity->m_vPosition.x, g_pControlledEntity->m_vPosition.z);
        }
        RunSteps(now);
        WatchSharedEntities();
    }

    // Watching only: a slot is watched from the moment it holds another
    // player's soldier, since before that (or before the connection) it may
    // have held an entity of the offline world somewhere else.
    void Watch()
    {
        const bool connected = g_Client.IsConnected();
        for (int index = 0; index < kSharedEntitySlots; ++index)
            if (!connected || !IsOtherPlayersSoldier(index))
                s_Watched[index] = Watched();
        const bool arrived = connected && IsOwnSoldierControlled();
        if (arrived && !s_Join.watchArrived)
            g_Console.Printf("Test join: in the world as entity %d", g_pControlledEntity->m_ID);
        s_Join.watchArrived = arrived || (connected && s_Join.watchArrived);
        if (connected)
            WatchSharedEntities();
    }
}

void RunTestJoinHook()
{
    if (s_Join.state == kJoinUnread)
    {
        s_Join.state = ReadVariable() ? kJoinWaitingForWorld : (getenv(kTestWatchVariable) ? kJoinWatching : kJoinOff);
        // The game starts at its main menu: an offline practice world is
        // started from it, and the join waits for that world.
        if (s_Join.state == kJoinWaitingForWorld)
            g_ClientServices.m_pfnPerformMenuAction(kStartOfflinePracticeAction, 0);
    }
    if (s_Join.state == kJoinOff || s_Join.state == kJoinDone)
        return;
    if (s_Join.state == kJoinWatching)
    {
        Watch();
        return;
    }
    if (s_Join.state == kJoinLeaving)
    {
        Leave(GetTimerTime());
        return;
    }
    if (s_Join.state == kJoinWaitingForWorld)
    {
        if (IsWorldStarted())
            Connect();
        return;
    }
    Step(GetTimerTime());
}
