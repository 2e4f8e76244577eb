// The fixed records of the game protocol, written and read field by field.
#include "net/GameMessages.h"

#include <cstring>

namespace
{
    // Writes little-endian fields one after another.
    class CFixedWriter
    {
    public:
        // Writes the id byte at construction, so Size() counts it. There are no bounds checks: out
        // must hold the full record size for that message.
        CFixedWriter(uint8_t* out, uint8_t id) : m_Out(out), m_Size(0) { U8(id); }
        void U8(uint8_t v) { m_Out[m_Size++] = v; }
        // Writes the low byte first, giving little-endian order. For example, 0x1234 is stored as
        // 0x34 then 0x12.
        void U16(uint16_t v) { U8(uint8_t(v)); U8(uint8_t(v >> 8)); }
        void U32(uint32_t v) { U16(uint16_t(v)); U16(uint16_t(v >> 16)); }
        void I32(int32_t v) { U32(uint32_t(v)); }
        // memcpy copies the float's bits into an integer without breaking aliasing rules. The bits
        // then go out little-endian like any U32.
        void F32(float v) { uint32_t u; memcpy(&u, &v, 4); U32(u); }
        // Always advances by exactly n bytes. CopyWireText pads with zeros, so the field's length
        // on the wire never depends on the text.
        void Text(const char* text, size_t n)
        {
            CopyWireText(reinterpret_cast<char*>(m_Out + m_Size), n, text);
            m_Size += n;
        }
        size_t Size() const { return m_Size; }
    private:
        uint8_t* m_Out;
        size_t   m_Size;
    };

    // Reads little-endian fields; the caller has checked the record's length.
    class CFixedReader
    {
    public:
        // The offset starts at 1 to skip the id byte that Fits has already checked. Nothing is
        // bounds-checked after that, so the caller's length check must cover every field read.
        explicit CFixedReader(const uint8_t* data) : m_Data(data), m_Offset(1) {}
        uint8_t  U8() { return m_Data[m_Offset++]; }
        // lo is read in its own statement so the low byte is always taken first. Two U8() calls
        // inside one expression would have no guaranteed order.
        uint16_t U16() { uint16_t lo = U8(); return uint16_t(lo | (U8() << 8)); }
        uint32_t U32() { uint32_t lo = U16(); return lo | (uint32_t(U16()) << 16); }
        int32_t  I32() { return int32_t(U32()); }
        int16_t  I16() { return int16_t(U16()); }
        float    F32() { uint32_t u = U32(); float v; memcpy(&v, &u, 4); return v; }
        // Forces the last byte of the field to NUL, so the result is always terminated even if the
        // sender filled all n bytes. n must be at least 1.
        void Text(char* field, size_t n)
        {
            memcpy(field, m_Data + m_Offset, n);
            field[n - 1] = '\0';
            m_Offset += n;
        }
    private:
        const uint8_t* m_Data;
        size_t         m_Offset;
    };

    // Accepts a buffer that is longer than the record and ignores the extra bytes. It rejects
    // null, a short buffer, or a first byte that does not match the id.
    bool Fits(const uint8_t* data, size_t length, uint8_t id, size_t size)
    {
        return data != nullptr && length >= size && data[0] == id;
    }
}

// Copies at most n-1 characters and zero-fills the rest, so the field is always terminated and
// fully written. Null text gives an all-zero field. n must be at least 1.
void CopyWireText(char* field, size_t n, const char* text)
{
    size_t length = text == nullptr ? 0 : strnlen(text, n - 1);
    memset(field, 0, n);
    if (length > 0)
        memcpy(field, text, length);
}

// Compacts the string in place, dropping every byte below 32 and byte 127. Bytes of 128 and above
// are kept. For example, "a\tb\x7F" becomes "ab".
void StripControlCharacters(char* text)
{
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in)
    {
        unsigned char c = static_cast<unsigned char>(*in);
        if (c >= 32 && c != 127)
            *out++ = *in;
    }
    *out = '\0';
}

size_t EncodeChat(const ChatMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_CHAT);
    w.Text(m.text, kMessageTextLength);
    w.U8(m.slot);
    return w.Size();
}

bool DecodeChat(const uint8_t* data, size_t length, ChatMessage& m)
{
    if (!Fits(data, length, MSG_CHAT, kChatMessageSize))
        return false;
    CFixedReader r(data);
    r.Text(m.text, kMessageTextLength);
    m.slot = r.U8();
    return true;
}

size_t EncodeClientOptions(const ClientOptionsMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_CLIENT_OPTIONS);
    w.U8(m.option1);
    w.U8(m.randomValue);
    w.U8(m.option2);
    w.U8(m.option3);
    w.U8(m.flag);
    // A trailing zero byte goes out after the five option bytes. The decoder does not read it.
    w.U8(0);
    return w.Size();
}

// Reads the five option bytes and ignores the trailing padding byte that EncodeClientOptions
// writes.
bool DecodeClientOptions(const uint8_t* data, size_t length, ClientOptionsMessage& m)
{
    if (!Fits(data, length, MSG_CLIENT_OPTIONS, kClientOptionsSize))
        return false;
    CFixedReader r(data);
    m.option1 = r.U8();
    m.randomValue = r.U8();
    m.option2 = r.U8();
    m.option3 = r.U8();
    m.flag = r.U8();
    return true;
}

size_t EncodeNotification(const NotificationMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_NOTIFICATION);
    w.Text(m.text, kMessageTextLength);
    w.U8(m.kind);
    w.U8(m.red);
    w.U8(m.green);
    w.U8(m.blue);
    return w.Size();
}

bool DecodeNotification(const uint8_t* data, size_t length, NotificationMessage& m)
{
    if (!Fits(data, length, MSG_NOTIFICATION, kNotificationSize))
        return false;
    CFixedReader r(data);
    r.Text(m.text, kMessageTextLength);
    m.kind = r.U8();
    m.red = r.U8();
    m.green = r.U8();
    m.blue = r.U8();
    return true;
}

// The server name is a fixed kLongTextLength block. It is followed by the integer fields in this
// exact order, which DecodeStartGame repeats.
size_t EncodeStartGame(const StartGameMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_START_GAME);
    w.Text(m.serverName, kLongTextLength);
    w.I32(m.serverNumber);
    w.U8(m.gameplayMode);
    w.I32(m.seed);
    w.U8(m.unitLimit);
    w.U8(m.nameDisplayMode);
    w.U8(m.mapNumber);
    w.I32(m.team);
    return w.Size();
}

bool DecodeStartGame(const uint8_t* data, size_t length, StartGameMessage& m)
{
    if (!Fits(data, length, MSG_START_GAME, kStartGameSize))
        return false;
    CFixedReader r(data);
    r.Text(m.serverName, kLongTextLength);
    m.serverNumber = r.I32();
    m.gameplayMode = r.U8();
    m.seed = r.I32();
    m.unitLimit = r.U8();
    m.nameDisplayMode = r.U8();
    m.mapNumber = r.U8();
    m.team = r.I32();
    return true;
}

size_t EncodeViewPosition(const ViewPositionMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_VIEW_POSITION);
    w.F32(m.x);
    w.F32(m.y);
    w.F32(m.z);
    return w.Size();
}

bool DecodeViewPosition(const uint8_t* data, size_t length, ViewPositionMessage& m)
{
    if (!Fits(data, length, MSG_VIEW_POSITION, kViewPositionSize))
        return false;
    CFixedReader r(data);
    m.x = r.F32();
    m.y = r.F32();
    m.z = r.F32();
    return true;
}

size_t EncodeStatus(const StatusMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_STATUS);
    w.U16(m.framesPerSecond);
    w.U8(m.spectating);
    return w.Size();
}

bool DecodeStatus(const uint8_t* data, size_t length, StatusMessage& m)
{
    if (!Fits(data, length, MSG_STATUS, kStatusSize))
        return false;
    CFixedReader r(data);
    m.framesPerSecond = r.U16();
    m.spectating = r.U8();
    return true;
}

size_t EncodeChangeVehicle(const ChangeVehicleMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_CHANGE_VEHICLE);
    w.I32(m.vehicle);
    w.U8(m.leave);
    return w.Size();
}

bool DecodeChangeVehicle(const uint8_t* data, size_t length, ChangeVehicleMessage& m)
{
    if (!Fits(data, length, MSG_CHANGE_VEHICLE, kChangeVehicleSize))
        return false;
    CFixedReader r(data);
    m.vehicle = r.I32();
    m.leave = r.U8();
    return true;
}

size_t EncodeBuyRequest(const BuyRequestMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_BUY_REQUEST);
    w.U16(m.item);
    return w.Size();
}

bool DecodeBuyRequest(const uint8_t* data, size_t length, BuyRequestMessage& m)
{
    if (!Fits(data, length, MSG_BUY_REQUEST, kBuyRequestSize))
        return false;
    CFixedReader r(data);
    m.item = r.U16();
    return true;
}

size_t EncodeGameOver(const GameOverMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_GAME_OVER);
    w.Text(m.text, kLongTextLength);
    w.I32(m.result);
    w.I32(m.timeToNextRound);
    return w.Size();
}

bool DecodeGameOver(const uint8_t* data, size_t length, GameOverMessage& m)
{
    if (!Fits(data, length, MSG_GAME_OVER, kGameOverSize))
        return false;
    CFixedReader r(data);
    r.Text(m.text, kLongTextLength);
    m.result = r.I32();
    m.timeToNextRound = r.I32();
    return true;
}

// The layout is five 32-bit integers, one byte, two floats and one byte. The decoder must read
// them in the same order.
size_t EncodeKillNotice(const KillNoticeMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_KILL_NOTICE);
    w.I32(m.victim);
    w.I32(m.killer);
    w.I32(m.detail1);
    w.I32(m.detail2);
    w.I32(m.detail3);
    w.U8(m.detail4);
    w.F32(m.detail5);
    w.F32(m.detail6);
    w.U8(m.detail7);
    return w.Size();
}

bool DecodeKillNotice(const uint8_t* data, size_t length, KillNoticeMessage& m)
{
    if (!Fits(data, length, MSG_KILL_NOTICE, kKillNoticeSize))
        return false;
    CFixedReader r(data);
    m.victim = r.I32();
    m.killer = r.I32();
    m.detail1 = r.I32();
    m.detail2 = r.I32();
    m.detail3 = r.I32();
    m.detail4 = r.U8();
    m.detail5 = r.F32();
    m.detail6 = r.F32();
    m.detail7 = r.U8();
    return true;
}

size_t EncodeHitNotice(const HitNoticeMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_HIT_NOTICE);
    // Narrows the values to 16 bits. Since the decoder reads them with I16, a value such as -1 is
    // sent as 0xFFFF and decodes back to -1. Values outside the int16 range do not survive.
    w.U16(uint16_t(m.entity));
    w.U16(uint16_t(m.weaponModel));
    return w.Size();
}

bool DecodeHitNotice(const uint8_t* data, size_t length, HitNoticeMessage& m)
{
    if (!Fits(data, length, MSG_HIT_NOTICE, kHitNoticeSize))
        return false;
    CFixedReader r(data);
    m.entity = r.I16();
    m.weaponModel = r.I16();
    return true;
}

// The same layout serves both speak ids. The caller passes the id, and it becomes the first byte.
size_t EncodeSpeak(uint8_t id, const SpeakMessage& m, uint8_t* out)
{
    CFixedWriter w(out, id);
    w.I32(m.entity);
    w.U8(m.spare);
    w.Text(m.text, kSpeakTextLength);
    return w.Size();
}

bool DecodeSpeak(uint8_t id, const uint8_t* data, size_t length, SpeakMessage& m)
{
    // Only MSG_SPEAK and MSG_SPEAK_RELAY are accepted. Both must also match the buffer's first
    // byte through Fits.
    if ((id != MSG_SPEAK && id != MSG_SPEAK_RELAY) || !Fits(data, length, id, kSpeakSize))
        return false;
    CFixedReader r(data);
    m.entity = r.I32();
    m.spare = r.U8();
    r.Text(m.text, kSpeakTextLength);
    return true;
}

size_t EncodePickUpRequest(const PickUpRequestMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_PICK_UP_REQUEST);
    w.I32(m.entity);
    return w.Size();
}

bool DecodePickUpRequest(const uint8_t* data, size_t length, PickUpRequestMessage& m)
{
    if (!Fits(data, length, MSG_PICK_UP_REQUEST, kPickUpRequestSize))
        return false;
    CFixedReader r(data);
    m.entity = r.I32();
    return true;
}

size_t EncodePurchaseResult(const PurchaseResultMessage& m, uint8_t* out)
{
    // The layout is byte, int32, byte, uint16, byte. DecodePurchaseResult reads the same sequence.
    CFixedWriter w(out, MSG_PURCHASE_RESULT);
    w.U8(m.done);
    w.I32(m.row);
    w.U8(m.clip);
    w.U16(m.reserve);
    w.U8(m.purchase);
    return w.Size();
}

bool DecodePurchaseResult(const uint8_t* data, size_t length, PurchaseResultMessage& m)
{
    if (!Fits(data, length, MSG_PURCHASE_RESULT, kPurchaseResultSize))
        return false;
    CFixedReader r(data);
    m.done = r.U8();
    m.row = r.I32();
    m.clip = r.U8();
    m.reserve = r.U16();
    m.purchase = r.U8();
    return true;
}

size_t EncodeRemoteConsole(const RemoteConsoleMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_REMOTE_CONSOLE);
    // Two fixed text blocks, password then command. Each decoded block has its last byte forced to
    // NUL.
    w.Text(m.password, kPasswordFieldLength);
    w.Text(m.command, kLongTextLength);
    return w.Size();
}

bool DecodeRemoteConsole(const uint8_t* data, size_t length, RemoteConsoleMessage& m)
{
    if (!Fits(data, length, MSG_REMOTE_CONSOLE, kRemoteConsoleSize))
        return false;
    CFixedReader r(data);
    r.Text(m.password, kPasswordFieldLength);
    r.Text(m.command, kLongTextLength);
    return true;
}

size_t EncodeUseItem(const UseItemMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_USE_ITEM);
    w.U16(m.entity);
    // The entity is sent as 16 bits, followed by every element of values as a 32-bit integer. The
    // array length is fixed, so no count is sent.
    for (int32_t v : m.values)
        w.I32(v);
    return w.Size();
}

bool DecodeUseItem(const uint8_t* data, size_t length, UseItemMessage& m)
{
    if (!Fits(data, length, MSG_USE_ITEM, kUseItemSize))
        return false;
    CFixedReader r(data);
    m.entity = r.U16();
    for (int32_t& v : m.values)
        v = r.I32();
    return true;
}

size_t EncodeUseItemRelay(const UseItemRelayMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_USE_ITEM_RELAY);
    w.U16(m.entity);
    for (int32_t v : m.values)
        w.I32(v);
    // The relay form is the UseItem layout followed by clip and reserve.
    w.U8(m.clip);
    w.U16(m.reserve);
    return w.Size();
}

bool DecodeUseItemRelay(const uint8_t* data, size_t length, UseItemRelayMessage& m)
{
    if (!Fits(data, length, MSG_USE_ITEM_RELAY, kUseItemRelaySize))
        return false;
    CFixedReader r(data);
    m.entity = r.U16();
    for (int32_t& v : m.values)
        v = r.I32();
    m.clip = r.U8();
    m.reserve = r.U16();
    return true;
}

size_t EncodeRespawn(const RespawnMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_RESPAWN);
    w.I32(m.entity);
    w.F32(m.x);
    w.F32(m.y);
    w.F32(m.z);
    return w.Size();
}

bool DecodeRespawn(const uint8_t* data, size_t length, RespawnMessage& m)
{
    if (!Fits(data, length, MSG_RESPAWN, kRespawnSize))
        return false;
    CFixedReader r(data);
    m.entity = r.I32();
    m.x = r.F32();
    m.y = r.F32();
    m.z = r.F32();
    return true;
}

size_t EncodeWeaponRequest(const WeaponRequestMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_WEAPON_REQUEST);
    // Every element of values is sent in array order. The decoder fills the same array in the same
    // order.
    for (int32_t v : m.values)
        w.I32(v);
    return w.Size();
}

bool DecodeWeaponRequest(const uint8_t* data, size_t length, WeaponRequestMessage& m)
{
    if (!Fits(data, length, MSG_WEAPON_REQUEST, kWeaponRequestSize))
        return false;
    CFixedReader r(data);
    for (int32_t& v : m.values)
        v = r.I32();
    return true;
}

size_t EncodeGiveWeapon(const GiveWeaponMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_GIVE_WEAPON);
    w.U8(m.flag);
    w.I32(m.weapon);
    // Exactly two elements of values are sent, written and read by index.
    w.I32(m.values[0]);
    w.I32(m.values[1]);
    return w.Size();
}

bool DecodeGiveWeapon(const uint8_t* data, size_t length, GiveWeaponMessage& m)
{
    if (!Fits(data, length, MSG_GIVE_WEAPON, kGiveWeaponSize))
        return false;
    CFixedReader r(data);
    m.flag = r.U8();
    m.weapon = r.I32();
    m.values[0] = r.I32();
    m.values[1] = r.I32();
    return true;
}

size_t EncodeControlRequest(const ControlRequestMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_CONTROL_REQUEST);
    w.I32(m.entity);
    // spare is narrowed to 16 bits and read back with I16, so it round-trips for values in the
    // int16 range.
    w.U16(uint16_t(m.spare));
    return w.Size();
}

bool DecodeControlRequest(const uint8_t* data, size_t length, ControlRequestMessage& m)
{
    if (!Fits(data, length, MSG_CONTROL_REQUEST, kControlRequestSize))
        return false;
    CFixedReader r(data);
    m.entity = r.I32();
    m.spare = r.I16();
    return true;
}

size_t EncodeEntityControl(const EntityControlMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_ENTITY_CONTROL);
    w.I32(m.entity);
    w.U8(m.clip);
    w.U16(m.reserve);
    return w.Size();
}

bool DecodeEntityControl(const uint8_t* data, size_t length, EntityControlMessage& m)
{
    if (!Fits(data, length, MSG_ENTITY_CONTROL, kEntityControlSize))
        return false;
    CFixedReader r(data);
    m.entity = r.I32();
    m.clip = r.U8();
    m.reserve = r.U16();
    return true;
}

// The reason block is always sent in full, even when hasReason is zero.
size_t EncodeKicked(const KickedMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_KICKED);
    w.U8(m.hasReason);
    w.Text(m.reason, kLongTextLength);
    return w.Size();
}

bool DecodeKicked(const uint8_t* data, size_t length, KickedMessage& m)
{
    if (!Fits(data, length, MSG_KICKED, kKickedSize))
        return false;
    CFixedReader r(data);
    m.hasReason = r.U8();
    r.Text(m.reason, kLongTextLength);
    return true;
}

size_t EncodeEnterWorld(const EnterWorldMessage& m, uint8_t* out)
{
    CFixedWriter w(out, MSG_ENTER_WORLD_REQUEST);
    // The character model is sent as 16 bits and read back signed with I16.
    w.U16(uint16_t(m.characterModel));
    return w.Size();
}

bool DecodeEnterWorld(const uint8_t* data, size_t length, EnterWorldMessage& m)
{
    if (!Fits(data, length, MSG_ENTER_WORLD_REQUEST, kEnterWorldRequestSize))
        return false;
    CFixedReader r(data);
    m.characterModel = r.I16();
    return true;
}

// Writes only the id byte into out and returns kBareMessageSize as the length to send.
size_t EncodeBare(uint8_t id, uint8_t* out)
{
    out[0] = id;
    return kBareMessageSize;
}

// A bare message passes when its first byte is the id and the buffer is at least kBareMessageSize
// long.
bool DecodeBare(uint8_t id, const uint8_t* data, size_t length)
{
    return Fits(data, length, id, kBareMessageSize);
}

// Searches the table in order and returns the first row that matches. An unknown id returns false
// and leaves t unchanged. The channel value is passed through as the ordering channel for that
// message.
bool GetMessageTransport(uint8_t id, MessageTransport& t)
{
    struct Row { uint8_t id; PacketPriority priority; PacketReliability reliability; char channel; };
    static const Row kRows[] = {
        { MSG_CHAT, HIGH_PRIORITY, RELIABLE_ORDERED, 0 },           { MSG_JOIN_REQUEST, HIGH_PRIORITY, RELIABLE_ORDERED, 0 },
        { MSG_SERVER_VERSION, HIGH_PRIORITY, RELIABLE_ORDERED, 0 }, { MSG_CLIENT_OPTIONS, HIGH_PRIORITY, RELIABLE_ORDERED, 0 },
        { MSG_NOTIFICATION, HIGH_PRIORITY, RELIABLE_ORDERED, 0 },   { MSG_START_GAME, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },
        { MSG_VIEW_POSITION, MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 11 },
        { MSG_STATUS, MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 12 },  { MSG_PLAYER_RECORDS, MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 4 },
        { MSG_CHANGE_VEHICLE, HIGH_PRIORITY, RELIABLE_SEQUENCED, 0 }, { MSG_BUY_REQUEST, HIGH_PRIORITY, RELIABLE_SEQUENCED, 0 },
        { MSG_GAME_OVER, HIGH_PRIORITY, RELIABLE_ORDERED, 0 },      { MSG_RELOAD_REQUEST, HIGH_PRIORITY, RELIABLE_SEQUENCED, 0 },
        { MSG_KILL_NOTICE, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },   { MSG_VEHICLE_SEATS, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 12 },
        { MSG_HIT_NOTICE, MEDIUM_PRIORITY, RELIABLE_SEQUENCED, 1 }, { MSG_SPEAK, MEDIUM_PRIORITY, RELIABLE_SEQUENCED, 0 },
        { MSG_SPEAK_RELAY, MEDIUM_PRIORITY, RELIABLE_SEQUENCED, 0 }, { MSG_PICK_UP_REQUEST, HIGH_PRIORITY, RELIABLE_SEQUENCED, 0 },
        { MSG_PURCHASE_RESULT, HIGH_PRIORITY, RELIABLE_ORDERED, 0 }, { MSG_GAME_STATE, MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 10 },
        { MSG_ENTITY_UPDATE, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 15 }, { MSG_REMOTE_CONSOLE, HIGH_PRIORITY, RELIABLE_ORDERED, 18 },
        { MSG_ENTITY_REFERENCE, HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 15 }, { MSG_USE_ITEM, HIGH_PRIORITY, RELIABLE_SEQUENCED, 10 },
        { MSG_USE_ITEM_RELAY, HIGH_PRIORITY, RELIABLE_SEQUENCED, 10 }, { MSG_RESPAWN, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },
        { MSG_WEAPON_REQUEST, HIGH_PRIORITY, RELIABLE_SEQUENCED, 0 }, { MSG_GIVE_WEAPON, HIGH_PRIORITY, RELIABLE_ORDERED, 8 },
        { MSG_WORLD_STATE, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },   { MSG_ENTITY_SNAPSHOT, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },
        { MSG_ADD_ENTITY, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },    { MSG_REMOVE_ENTITY, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },
        { MSG_ADD_ARMY, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },      { MSG_CONTROL_REQUEST, HIGH_PRIORITY, RELIABLE_SEQUENCED, 15 },
        { MSG_RELEASE_CONTROL, HIGH_PRIORITY, RELIABLE_SEQUENCED, 15 }, { MSG_ENTITY_CONTROL, HIGH_PRIORITY, RELIABLE_ORDERED, 15 },
        { MSG_KICKED, HIGH_PRIORITY, RELIABLE, 0 },                 { MSG_WARNED, HIGH_PRIORITY, RELIABLE, 0 },
        { MSG_DROP_ITEM_REQUEST, HIGH_PRIORITY, RELIABLE_SEQUENCED, 0 }, { MSG_ENTER_WORLD_REQUEST, HIGH_PRIORITY, RELIABLE_SEQUENCED, 0 },
    };
    for (const Row& row : kRows)
        if (row.id == id)
        {
            t = { row.priority, row.reliability, row.channel };
            return true;
        }
    return false;
}

// Every timer is set far in the past, so the first request of each kind always passes its interval
// check.
void CRequestTimers::Reset()
{
    for (double& time : m_LastSent)
        time = -1.0e12;
}

// Ids with no entry in the table are never limited. Pick-up and drop share one timer, as do
// control and release. For example, a pick-up at 1000 ms blocks a drop at 1100 ms because 100 is
// less than 250. A rejected request does not update the timer.
bool CRequestTimers::TrySend(uint8_t id, double nowMs)
{
    struct Limit { uint8_t id; Timer timer; double intervalMs; };
    static const Limit kLimits[] = {
        { MSG_CHANGE_VEHICLE, kVehicle, 1000.0 },  { MSG_BUY_REQUEST, kBuy, 500.0 },
        { MSG_RELOAD_REQUEST, kReload, 1000.0 },   { MSG_PICK_UP_REQUEST, kPickUpOrDrop, 250.0 },
        { MSG_DROP_ITEM_REQUEST, kPickUpOrDrop, 250.0 }, { MSG_CONTROL_REQUEST, kControl, 1000.0 },
        { MSG_RELEASE_CONTROL, kControl, 1000.0 }, { MSG_WEAPON_REQUEST, kWeapon, 1500.0 },
    };
    for (const Limit& limit : kLimits)
    {
        if (limit.id != id)
            continue;
        if (nowMs - m_LastSent[limit.timer] < limit.intervalMs)
            return false;
        m_LastSent[limit.timer] = nowMs;
        return true;
    }
    return true;
}

// Clamps the tick rate to 16.666667..250 ms. Writing the test as !(x >= min) means NaN also falls
// to the minimum. For example, 10 gives 16.666667, 100 gives 100, and 400 gives 250.
float CRequestTimers::ClampEntityReferenceInterval(float tickRateMs)
{
    if (!(tickRateMs >= 16.666667f))
        return 16.666667f;
    return tickRateMs > 250.0f ? 250.0f : tickRateMs;
}

// Uses its own timer, with an interval taken from the clamped tick rate. The timer is updated only
// when the send is allowed.
bool CRequestTimers::TrySendEntityReference(double nowMs, float tickRateMs)
{
    if (nowMs - m_LastSent[kEntityReference] < ClampEntityReferenceInterval(tickRateMs))
        return false;
    m_LastSent[kEntityReference] = nowMs;
    return true;
}

// Null or empty data is rejected. Locally generated data, and any first byte of 134 or above, are
// accepted.
bool IsTrustedIdentifier(const uint8_t* data, uint32_t length, bool generatedLocally)
{
    if (data == nullptr || length == 0)
        return false;
    uint8_t id = data[0];
    if (id >= 134 || generatedLocally)
        return true;
    if (id == 1 || id == 2 || id == 28)   // unconnected ping and pong, checked by the layer
        return true;
    // For id 27, the byte at offset 9 is tested, so the data must be at least 10 bytes long. That
    // byte must be 134 or above.
    return id == 27 && length >= 10 && data[9] >= 134;
}
