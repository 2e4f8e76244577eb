// The game client's handlers of the server's messages other than entity
// traffic: chat, notifications, the start and end of a game, the player
// records, the game state, control of an entity, the kick and the warning. Each checks its record
// before it changes anything; a bad one is dropped with a line.
#include "net/Client.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "net/ClientServices.h"
#include "net/Steamworks.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/Weather.h"
#include "world/WorldRulesServices.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Applies the server's messages that are not entity traffic: chat and notification lines, the
    // start and end of a match, per-slot player records, the clock, weather and mode data, control
    // of an entity, kicks and warnings. Each handler decodes m_pPacket first and returns with a
    // console line when the record is short or malformed. Control can arrive before its entity
    // exists, so HandleEntityControlPacket stores it in m_PendingControl, and
    // TakePendingControlOf204 is tried again after every player records message.
    // HandleStartGamePacket resets the pending control and the game-over flag, so each match
    // starts without them.
    const D3DXCOLOR kWhite(1.0f, 1.0f, 1.0f, 1.0f);
    const char      kWarnedText[] = "Warned by server administrator! Follow the rules!";
    const double    kWarnedShowMs = 4000.0;
    const int       kResultTracks = 3;   // results 0, 1 and 2 have a music track of their own
}

void CClient::HandleChatPacket()
{
    ChatMessage m;
    if (!DecodeChat(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short chat message dropped.");
        return;
    }
    StripControlCharacters(m.text);
    // Kind -1 marks a received chat line; the cue is muted once gv_disable_sounds is above zero.
    AddChatLine(m.text, -1, kWhite);
    if (gv_disable_sounds <= 0.0f)
        g_ClientServices.m_pfnPlayCue("Chat_Receive");
}

void CClient::HandleNotificationPacket()
{
    NotificationMessage m;
    if (!DecodeNotification(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short notification dropped.");
        return;
    }
    StripControlCharacters(m.text);
    g_Console.Printf("(NOTIFICATION) %s", m.text);
    char line[kChatLineLength];
    // The text is wrapped in asterisks, and snprintf cuts it to fit kChatLineLength with its
    // terminator.
    snprintf(line, sizeof(line), "*%s*", m.text);
    // Kind -99 is the kind ClearChatLines gives empty entries. Each colour byte is scaled to 0..1;
    // e.g. 255, 128, 0 gives 1.0, about 0.502 and 0.0.
    AddChatLine(line, -99, D3DXCOLOR(m.red / 255.0f, m.green / 255.0f, m.blue / 255.0f, 1.0f));
    // Only a nonzero kind plays the notification cue.
    if (m.kind != 0)
        g_ClientServices.m_pfnPlayCue("Server_Notification");
}

void CClient::HandleStartGamePacket()
{
    StartGameMessage m;
    if (!DecodeStartGame(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short start-game message dropped.");
        return;
    }
    StripControlCharacters(m.serverName);
    // The state switches to in-match first. The server's mode is stored in m_GameplayMode, while
    // the local rule set is always set to the open city.
    m_ClientState = kClientStateInMatch;
    g_Console.Printf("START GAME PACKET RECEIVED FROM SERVER!");
    m_ServerNumber = m.serverNumber;
    m_GameplayMode = m.gameplayMode;
    m_WorldSeed = m.seed;
    m_Team = m.team;
    m_UnitLimit = m.unitLimit;
    m_NameDisplayMode = m.nameDisplayMode;
    CopyWireText(m_ServerName, sizeof(m_ServerName), m.serverName);
    g_CurrentGameplayMode = kGameModeOpenCity;
    // The seed is kept and logged: every machine builds the city from its own.
    g_Console.Printf("Starting online game...[SERVER '%s'(%d) | SEED %i | Gameplay %d | Auto-Assign Team %d | Unit Limit %d | Name Display %d]",
                     m_ServerName, m_ServerNumber, m_WorldSeed, m_GameplayMode, m_Team, m_UnitLimit, m_NameDisplayMode);
    // The local slot's controlled entity is cleared only when the slot number is in range.
    int slot = g_LocalPlayerSlot;
    if (slot >= 0 && slot < kMaxPlayerSlots)
        m_PlayerControlledEntity[slot] = -1;
    // Every network row is reset and its previous state copied from it, so current and previous
    // states agree before the first update.
    for (int row = 0; row < kNetEntityRows; ++row)
    {
        ResetClientNetEntityState(m_CurrentStates[row], row);
        m_PreviousStates[row] = m_CurrentStates[row];
    }
    m_PendingControl = -1;
    // A new game: its own game over is handled again.
    m_GameOver = 0;
    // Chat shows again; HandleGameOverPacket hides it.
    m_ChatHidden = 0;
    // The last match's entities are removed before the menu action receives the map number and the
    // start camera is placed.
    RemoveAllEntities();
    g_ClientServices.m_pfnPerformMenuAction(33, m.mapNumber);
    g_ClientServices.m_pfnPlaceStartCamera(g_CurrentGameplayMode);
}

void CClient::HandleClientNamesPacket()
{
    BitStream in(m_pPacket->data, m_pPacket->length, false);
    // static keeps the whole records message off the stack; each read overwrites it.
    static PlayerRecordsMessage m;
    if (!ReadPlayerRecords(in, m))
    {
        g_Console.Printf("CClient::Bad player records message (%u bytes) dropped.", m_pPacket->length);
        return;
    }
    m_ClientState = m.matchState;
    m_VictoryScore = m.victoryScore;
    m_ServerValue = m.serverValue;
    g_LocalPlayerSlot = m.ownSlot;
    double now = GetTimerTime();
    // All kMaxPlayerSlots slots are rewritten from this one message with a single shared time
    // stamp.
    for (int slot = 0; slot < kMaxPlayerSlots; ++slot)
        StorePlayerRecord(slot, m.slots[slot], now);
    // The team follows the local slot's record; then any control still waiting for its entity is
    // tried again.
    m_Team = m_PlayerTeam[g_LocalPlayerSlot];
    TakePendingControlOf204();
}

void CClient::StorePlayerRecord(int slot, const PlayerRecord& p, double now)
{
    // An absent slot is reset to fixed defaults: ping 9999, slot byte and team 255, no entities
    // and the placeholder name.
    if (!p.present)
    {
        m_PlayerInUse[slot] = 0;
        m_PlayerPosition[slot] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        CopyWireText(m_PlayerNames[slot], kPlayerNameLength, "NO_CLIENT_NAME");
        m_PlayerFPS[slot] = 0;
        m_PlayerKills[slot] = m_PlayerDeaths[slot] = 0;
        m_PlayerScore[slot] = 0;
        m_PlayerPing[slot] = 9999;
        m_PlayerSpectating[slot] = 0;
        m_PlayerSlotByte[slot] = 255;
        m_PlayerTeam[slot] = 255;
        m_PlayerSteamID[slot] = 0;
        m_PlayerControlledEntity[slot] = -1;
        m_PlayerCharacterEntity[slot] = -1;
        m_PlayerOnlineXP[slot] = 0;
        return;
    }
    m_PlayerInUse[slot] = 1;
    // The old position and time move into the previous fields before the new ones are written, so
    // each slot keeps two samples.
    m_PlayerPreviousPosition[slot] = m_PlayerPosition[slot];
    m_PlayerPreviousPositionTime[slot] = m_PlayerPositionTime[slot];
    m_PlayerPosition[slot] = D3DXVECTOR3(p.x, p.y, p.z);
    m_PlayerPositionTime[slot] = now;
    CopyWireText(m_PlayerNames[slot], kPlayerNameLength, p.name);
    StripControlCharacters(m_PlayerNames[slot]);
    m_PlayerFPS[slot] = p.framesPerSecond;
    m_PlayerKills[slot] = p.kills;
    m_PlayerDeaths[slot] = p.deaths;
    m_PlayerScore[slot] = p.score;
    m_PlayerPing[slot] = p.ping;
    m_PlayerSpectating[slot] = p.spectating ? 1 : 0;
    m_PlayerSlotByte[slot] = p.slotValue;
    m_PlayerTeam[slot] = p.team;
    m_PlayerControlledEntity[slot] = p.controlledEntity;
    m_PlayerCharacterEntity[slot] = p.characterEntity;
    m_PlayerOnlineXP[slot] = p.onlineXP;
    m_PlayerSteamID[slot] = p.steamId;
    // Money goes to the character entity only when its index is a shared slot holding an entity;
    // otherwise it is not stored.
    int character = p.characterEntity;
    if (character >= 0 && character < kSharedEntitySlots && g_pEntities[character] != nullptr)
        g_pEntities[character]->m_Cash = p.money;
}

void CClient::HandleGameStatePacket()
{
    BitStream in(m_pPacket->data, m_pPacket->length, false);
    GameStateMessage m;
    if (!ReadGameState(in, m))
    {
        g_Console.Printf("CClient::Bad game state message (%u bytes) dropped.", m_pPacket->length);
        return;
    }
    m_GameHour = m.hour;
    m_GameMinute = m.minute;
    // The world clock gets wrapped values, e.g. hour 25 and minute 70 become 1 and 10, while
    // m_GameHour and m_GameMinute keep the values as sent.
    g_GameWorld.SetClock(m.hour % 24, m.minute % 60);
    SetDynamicWeather(m.weatherType);
    // Mode 1 carries the heist timer and bank, and mode 2 the three headquarters, with 0xFFFF
    // stored as -1. For any other mode those fields keep their last values.
    if (m.gameplayMode == 1)
    {
        m_HeistTimeLeft = m.heistTimeLeft;
        // A bank index at or past kSharedEntitySlots becomes -1.
        m_BankEntity = m.bankEntity < kSharedEntitySlots ? m.bankEntity : -1;
    }
    else if (m.gameplayMode == 2)
        for (int gang = 0; gang < 3; ++gang)
            m_Headquarters[gang] = m.headquarters[gang] == 0xFFFF ? -1 : m.headquarters[gang];
}

void CClient::HandleEntityControlPacket()
{
    EntityControlMessage m;
    if (!DecodeEntityControl(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short entity control message dropped.");
        return;
    }
    // -1 means release; any other value must be a shared slot.
    if (m.entity < -1 || m.entity >= kSharedEntitySlots)
    {
        g_Console.Printf("CClient::Entity control of entity %d refused: outside the shared entities.", m.entity);
        return;
    }
    int slot = g_LocalPlayerSlot;
    // Recorded before the cases below, even when the control is then ignored.
    m_PlayerControlledEntity[slot] = int16_t(m.entity);
    // A release clears any waiting control, and switches to RTS mode only if an entity was being
    // controlled.
    if (m.entity == -1)
    {
        m_PendingControl = -1;
        if (g_pControlledEntity != nullptr)
            EnterRTSMode();
        return;
    }
    if (g_pControlledEntity != nullptr)
        return;
    // The control and its ammunition are stored first, so that if the entity has not arrived yet,
    // the next player records message can apply them.
    m_PendingControl = m.entity;
    m_PendingClip = m.clip;
    m_PendingReserve = m.reserve;
    TakePendingControlOf204();
}

// A control message for an entity that is not here yet waits for it.
void CClient::TakePendingControlOf204()
{
    int entity = m_PendingControl;
    if (entity < 0 || entity >= kSharedEntitySlots || g_pEntities[entity] == nullptr || g_pControlledEntity != nullptr)
        return;
    // Pending is cleared before EnterFPSMode, and the stored ammunition goes into slot 0 after the
    // mode change.
    m_PendingControl = -1;
    EnterFPSMode(entity);
    g_pEntities[entity]->m_Inventory[0].m_Clip = m_PendingClip;
    g_pEntities[entity]->m_Inventory[0].m_Reserve = m_PendingReserve;
}

void CClient::HandleKickedPacket()
{
    KickedMessage m;
    if (!DecodeKicked(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short kick message dropped.");
        return;
    }
    StripControlCharacters(m.reason);
    // Only hasReason 1 uses the sent reason. The text is copied into a buffer bounded by
    // kLongTextLength before the client disconnects.
    const char* text = m.hasReason == 1 ? m.reason : "Kicked from Server - No Reason!";
    char shown[kLongTextLength];
    CopyWireText(shown, sizeof(shown), text);
    // The kick time is stamped, then the client disconnects before the menu action and the
    // 5.5-second screen message.
    m_LastKickTime = GetTimerTime();
    g_Console.Printf("%s", shown);
    Disconnect();
    g_ClientServices.m_pfnPerformMenuAction(9, 0);
    g_ClientServices.m_pfnShowScreenMessage(shown, 5500.0);
}

void CClient::HandleGameOverPacket()
{
    GameOverMessage m;
    if (!DecodeGameOver(m_pPacket->data, m_pPacket->length, m))
    {
        g_Console.Printf("CClient::Short game-over message dropped.");
        return;
    }
    StripControlCharacters(m.text);
    // The text is kept and logged for every game-over message; the rest runs once per match, until
    // HandleStartGamePacket clears m_GameOver.
    CopyWireText(m_GameOverText, sizeof(m_GameOverText), m.text);
    g_Console.Printf("<Client> Game Over! '%s'", m_GameOverText);
    if (m_GameOver)
        return;
    CSteamworks::RequestStats();
    g_ClientServices.m_pfnCloseAllWindows();
    m_GameOver = 1;
    m_ChatHidden = 1;
    m_GameOverTime = GetTimerTime();
    g_pControlledEntity = nullptr;
    // Only the low byte counts: a result of 0x102 gives 2 and plays track 2, while 3 and above
    // leave the music as it is.
    m_GameOverResult = static_cast<uint8_t>(m.result & 0xFF);
    if (m_GameOverResult < kResultTracks)
    {
        g_WorldRulesServices.m_pfnStopMusic();
        g_WorldRulesServices.m_pfnPlayMusicTrack(m_GameOverResult);
    }
}

void CClient::HandleWarnedPacket()
{
    // The packet body is not read; every warning shows the same fixed text on the console and on
    // screen.
    g_Console.Printf("%s", kWarnedText);
    g_ClientServices.m_pfnShowScreenMessage(kWarnedText, kWarnedShowMs);
}
