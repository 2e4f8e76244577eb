// The game client's messages to the server. Every sender does nothing
// unless the client is connected; the limited ones go out only when their
// interval has passed (CRequestTimers).
#include "net/Client.h"
#include "engine/CallJournal.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "net/ClientServices.h"
#include "platform/net/BitStream.h"
#include "platform/net/RakPeer.h"
#include "world/FileDigests.h"
#include "world/VehicleSeats.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // Builds and sends the client's messages to the server. Each sender fills a message struct,
    // encodes it into a fixed-size byte array or a BitStream, and hands it to SendBytes or
    // SendStream, which take priority, reliability and channel from GetMessageTransport for the
    // message id. Rate-limited requests ask m_RequestTimers first and send nothing when it
    // refuses. The join request carries MD5 digests of the three description files listed here,
    // computed again on each join. The chat helpers keep a fixed array of lines with the newest at
    // index 0.
    const char* const kDigestFiles[3] = { "data\\EntityDescriptions.xml", "data\\VehicleDescriptions.xml",
                                          "data\\ModEntityDescriptions.xml" };
}

void CClient::SendBytes(const uint8_t* bytes, size_t size, uint8_t id)
{
    MessageTransport t;
    GetMessageTransport(id, t);
    // With UNASSIGNED_SYSTEM_ADDRESS and broadcast set, RakNet sends to every connected system,
    // which for a client is its server.
    m_pPeer->Send(reinterpret_cast<const char*>(bytes), int(size), t.priority, t.reliability, t.channel,
                  UNASSIGNED_SYSTEM_ADDRESS, true);
}

void CClient::SendStream(const BitStream& out, uint8_t id)
{
    MessageTransport t;
    GetMessageTransport(id, t);
    m_pPeer->Send(&out, t.priority, t.reliability, t.channel, UNASSIGNED_SYSTEM_ADDRESS, true);
}

void CClient::AddChatLine(const char* text, int32_t kind, const D3DXCOLOR& colour)
{
    g_Console.Printf("(CHAT) %s", text);
    // The line is also logged. Entries 0 to kChatLineCount-2 move down one place in all three
    // arrays and the last entry is dropped; e.g. with 8 entries, 0..6 become 1..7 and the new line
    // takes 0.
    memmove(m_ChatLines[1], m_ChatLines[0], sizeof(m_ChatLines[0]) * (kChatLineCount - 1));
    memmove(&m_ChatLineKinds[1], &m_ChatLineKinds[0], sizeof(m_ChatLineKinds[0]) * (kChatLineCount - 1));
    memmove(&m_ChatLineColours[1], &m_ChatLineColours[0], sizeof(m_ChatLineColours[0]) * (kChatLineCount - 1));
    CopyWireText(m_ChatLines[0], kChatLineLength, text);
    m_ChatLineKinds[0] = kind;
    m_ChatLineColours[0] = colour;
}

void CClient::ClearChatLines()
{
    memset(m_ChatLines, 0, sizeof(m_ChatLines));
    for (int line = 0; line < kChatLineCount; ++line)
    {
        // Empty entries get kind -99 and white.
        m_ChatLineKinds[line] = -99;
        m_ChatLineColours[line] = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void CClient::SendChat(const char* text)
{
    // The scroll resets even when nothing is sent; the input box's placeholder text is never sent.
    m_ChatScroll = 0;
    if (text == nullptr || strcmp(text, "Type chat here") == 0)
        return;
    // When not connected nothing is sent, but the line is still echoed locally below.
    if (IsConnected())
    {
        ChatMessage m{};
        CopyWireText(m.text, sizeof(m.text), text);   // nothing of an earlier line after the terminator
        m.slot = 0;
        uint8_t bytes[kChatMessageSize];
        EncodeChat(m, bytes);
        SendBytes(bytes, sizeof(bytes), MSG_CHAT);
    }
    char line[kChatLineLength];
    int slot = g_LocalPlayerSlot;
    bool spectating = slot >= 0 && slot < kMaxPlayerSlots && m_PlayerSpectating[slot];
    // The echo is marked as spectating when the local slot's spectating flag is set.
    snprintf(line, sizeof(line), spectating ? "<(SPECTATING) %s> %s" : "<%s> %s", m_PlayerName, text);
    AddChatLine(line, -1, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
}

void CClient::ComputeDigests()
{
    for (int i = 0; i < 3; ++i)
    {
        Md5Context context;
        // The field is cleared before hashing. A failed file read or conversion only logs a line,
        // and the join request still goes out.
        memset(m_Digests[i], 0, kDigestFieldLength);
        if (!GenerateFileMd5Hash(&context, kDigestFiles[i]) || !GenerateStringFromMd5(&context, m_Digests[i], kDigestFieldLength))
            g_Console.Printf("CClient::Error! Unable to compute the digest of '%s'", kDigestFiles[i]);
    }
}

void CClient::SendJoinRequest()
{
    if (!IsConnected())
        return;
    // Digests are recomputed on every join, so they match the files as they are at that moment.
    ComputeDigests();
    JoinRequestMessage join{};
    join.version = m_NetcodeVersion;
    join.steamId = m_LocalSteamID;
    // The name is capped at kMaxWireNameLength bytes and sent without a terminator; the rest of
    // join.name stays zero from the value-initialisation.
    join.nameLength = int32_t(strnlen(m_PlayerName, kMaxWireNameLength));
    memcpy(join.name, m_PlayerName, size_t(join.nameLength));
    memcpy(join.digests, m_Digests, sizeof(join.digests));
    BitStream out;
    WriteJoinRequest(out, join);
    SendStream(out, MSG_JOIN_REQUEST);
}

void CClient::SendGamePacket()
{
    // The time is stamped before the connection check, so it advances even when nothing is sent.
    m_LastGamePacketTime = GetTimerTime();
    if (!IsConnected())
        return;
    // The engine keeps the view position negated; so does the message.
    const D3DXVECTOR3& view = g_Engine.m_vViewPosition;
    uint8_t bytes[kViewPositionSize];
    EncodeViewPosition(ViewPositionMessage{ view.x, view.y, view.z }, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_VIEW_POSITION);
}

void CClient::SendStatusPacket()
{
    // As in SendGamePacket, stamped even when disconnected.
    m_LastStatusPacketTime = GetTimerTime();
    if (!IsConnected())
        return;
    int slot = g_LocalPlayerSlot;
    uint8_t spectating = slot >= 0 && slot < kMaxPlayerSlots ? m_PlayerSpectating[slot] : 0;
    // The frame step is the last frame's length in thirtieths of a second.
    float fps = g_FrameStep > 0.0 ? float(30.0 / g_FrameStep) : 0.0f;
    // Clamped to the uint16 range; e.g. a step of 0.5 gives 60, and a step of zero or less gives
    // 0.
    uint16_t framesPerSecond = uint16_t(fps < 0.0f ? 0.0f : (fps > 65535.0f ? 65535.0f : fps));
    uint8_t bytes[kStatusSize];
    EncodeStatus(StatusMessage{ framesPerSecond, spectating }, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_STATUS);
}

void CClient::SendJoinGameWorldRequest(int16_t characterModel)
{
    if (!IsConnected())
        return;
    g_Console.Printf("CClient::SENDING CLIENT ENTER WORLD PACKET (%d character)", characterModel);
    uint8_t bytes[kEnterWorldRequestSize];
    EncodeEnterWorld(EnterWorldMessage{ characterModel }, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_ENTER_WORLD_REQUEST);
}

void CClient::SendEntityControlRequest(int32_t entity)
{
    // The second request field is always -1.
    if (!IsConnected() || !m_RequestTimers.TrySend(MSG_CONTROL_REQUEST, GetTimerTime()))
        return;
    uint8_t bytes[kControlRequestSize];
    EncodeControlRequest(ControlRequestMessage{ entity, -1 }, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_CONTROL_REQUEST);
}

void CClient::SendEntityReferencePacket()
{
    if (!IsConnected())
        return;
    double now = GetTimerTime();
    int controlled[2];
    int count = 0;
    // At most two entities are sent: the two lowest locally controlled indices.
    for (int index = 0; index < kSharedEntitySlots && count < 2; ++index)
        if (IsLocallyControlledEntity(index))
            controlled[count++] = index;
    // Nothing goes out when no entity is controlled. The send rate comes from
    // gv_client_entity_send_tick_rate rather than from a per-message interval.
    if (count == 0 || !m_RequestTimers.TrySendEntityReference(now, gv_client_entity_send_tick_rate))
        return;
    BitStream out;
    WriteEntityReferenceHeader(out, uint16_t(count));
    for (int i = 0; i < count; ++i)
    {
        CBaseEntity* e = g_pEntities[controlled[i]];
        // The physics type chooses what FillEntityReference and WriteEntityReferenceRecord put in
        // each record.
        int physics = e->GetPhysicsType();
        EntityReferenceRecord r{};
        r.index = uint16_t(controlled[i]);
        FillEntityReference(*e, physics, r);
        WriteEntityReferenceRecord(out, r, physics);
    }
    SendStream(out, MSG_ENTITY_REFERENCE);
    if (gv_log_net_traffic > 0.0f)
        g_Console.Printf("CClient::SENDING ENTITY REFERENCE PACKET TO SERVER (%d) (%d Bytes)", count,
                         int(out.GetNumberOfBytesUsed()));
}

void CClient::SendUnControlEntity()
{
    if (!IsConnected() || !m_RequestTimers.TrySend(MSG_RELEASE_CONTROL, GetTimerTime()))
        return;
    SendBare(MSG_RELEASE_CONTROL);
}

void CClient::SendChangeVehicleRequest(int vehicle)
{
    if (!IsConnected() || !m_RequestTimers.TrySend(MSG_CHANGE_VEHICLE, GetTimerTime()))
        return;
    uint8_t bytes[kChangeVehicleSize];
    // A vehicle of -1 sets the flag to 1, and any other index sets it to 0; e.g. 42 gives flag 0.
    EncodeChangeVehicle(ChangeVehicleMessage{ vehicle, uint8_t(vehicle == -1 ? 1 : 0) }, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_CHANGE_VEHICLE);
}

void CClient::SendBare(uint8_t id)
{
    // A bare message is the id byte alone.
    uint8_t bytes[1];
    EncodeBare(id, bytes);
    SendBytes(bytes, sizeof(bytes), id);
}

void CClient::SendBuyItemRequest(uint16_t item)
{
    if (!IsConnected() || !m_RequestTimers.TrySend(MSG_BUY_REQUEST, GetTimerTime()))
        return;
    uint8_t bytes[kBuyRequestSize];
    EncodeBuyRequest(BuyRequestMessage{ item }, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_BUY_REQUEST);
}

void CClient::SendReloadItemRequest()
{
    if (!IsConnected() || !m_RequestTimers.TrySend(MSG_RELOAD_REQUEST, GetTimerTime()))
        return;
    SendBare(MSG_RELOAD_REQUEST);
}

void CClient::SendDropItemRequest()
{
    if (!IsConnected() || !m_RequestTimers.TrySend(MSG_DROP_ITEM_REQUEST, GetTimerTime()))
        return;
    SendBare(MSG_DROP_ITEM_REQUEST);
}

void CClient::SendPickUpItemRequest(int32_t entity)
{
    if (!IsConnected() || !m_RequestTimers.TrySend(MSG_PICK_UP_REQUEST, GetTimerTime()))
        return;
    uint8_t bytes[kPickUpRequestSize];
    EncodePickUpRequest(PickUpRequestMessage{ entity }, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_PICK_UP_REQUEST);
}

void CClient::SendSpeak(const char* text, int32_t entity)
{
    // Text that would not fit, with its terminator, in kSpeakTextLength is dropped rather than
    // cut.
    if (text == nullptr || !IsConnected() || strlen(text) >= size_t(kSpeakTextLength))
        return;
    SpeakMessage m{};
    m.entity = entity;
    CopyWireText(m.text, sizeof(m.text), text);
    uint8_t bytes[kSpeakSize];
    EncodeSpeak(MSG_SPEAK, m, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_SPEAK);
}

// The shot travels as the bits of its six floats.
void CClient::SendUseItem(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, int32_t entity)
{
    // Only a shared-slot entity is sent, so the index fits the 16-bit field.
    if (!IsConnected() || entity < 0 || entity >= kSharedEntitySlots)
        return;
    const float v[6] = { point.x, point.y, point.z, direction.x, direction.y, direction.z };
    UseItemMessage m{};
    m.entity = uint16_t(entity);
    for (int i = 0; i < 6; ++i)
        memcpy(&m.values[i], &v[i], sizeof(float));
    uint8_t bytes[kUseItemSize];
    EncodeUseItem(m, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_USE_ITEM);
}

void CClient::SendWeaponRequest(int32_t a, int32_t b, int32_t c)
{
    if (!IsConnected())
        return;
    // A refused request tells the player to wait instead of ending silently.
    if (!m_RequestTimers.TrySend(MSG_WEAPON_REQUEST, GetTimerTime()))
    {
        g_ClientServices.m_pfnShowScreenMessage("Requesting another weapon loadout too soon, please wait!", 1500.0);
        return;
    }
    g_Console.Printf("CClient::SENDING WEAPON REQUEST PACKET (%d, %d, %d)", a, b, c);
    uint8_t bytes[kWeaponRequestSize];
    EncodeWeaponRequest(WeaponRequestMessage{ { a, b, c } }, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_WEAPON_REQUEST);
}

// The options carry the value drawn at the connection; the option bytes and
// the flag have no meaning in the game and go out as 0.
void CClient::SendClientOptions()
{
    if (!IsConnected())
        return;
    ClientOptionsMessage m{};
    // Only the low byte of g_ConnectRandomValue goes out.
    m.randomValue = uint8_t(g_ConnectRandomValue);
    uint8_t bytes[kClientOptionsSize];
    EncodeClientOptions(m, bytes);
    SendBytes(bytes, sizeof(bytes), MSG_CLIENT_OPTIONS);
}
