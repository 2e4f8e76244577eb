// net/GameMessages.h
//
// The game protocol between CClient and CServer: one record type, one
// encoder and one decoder per message. Every message is one network packet
// whose byte 0 is its identifier (134 to 218).
//
// Two encodings exist:
//  - Fixed records: a fixed number of bytes, integers little-endian, floats
//    IEEE single precision, texts in fixed fields. They are written and read
//    field by field (never by copying a struct). A decoder refuses a packet
//    shorter than its record (longer ones are read up to the record's size)
//    and terminates every text field it hands out; an encoder zeroes a text
//    field after its terminator, so no earlier input travels with it.
//  - BitStream records: fields bit after bit, multi-byte values in network
//    byte order (platform/net/BitStream.h). A decoder that runs out of bits
//    fails and the whole message is dropped; counts read from the wire are
//    checked against their tables before any record is read.
//
// Entity records of 170 and 185 take their shape from the physics type of
// the entity type (170) or of the entity itself (185); the caller supplies
// that through a function, so this unit needs no entity code.
//
// Each message also has its transport (priority, reliability, channel); see
// GetMessageTransport.
#pragma once

#include "platform/net/PacketPriority.h"

#include <cstddef>
#include <cstdint>

class BitStream;

enum GameMessageId : uint8_t
{
    MSG_CHAT                 = 134,
    MSG_JOIN_REQUEST         = 135,
    MSG_SERVER_VERSION       = 136,
    MSG_CLIENT_OPTIONS       = 138,
    MSG_NOTIFICATION         = 139,
    MSG_START_GAME           = 140,
    MSG_VIEW_POSITION        = 141,
    MSG_STATUS               = 143,
    MSG_PLAYER_RECORDS       = 144,
    MSG_CHANGE_VEHICLE       = 145,
    MSG_BUY_REQUEST          = 146,
    MSG_GAME_OVER            = 147,
    MSG_RELOAD_REQUEST       = 148,
    MSG_KILL_NOTICE          = 149,
    MSG_VEHICLE_SEATS        = 153,
    MSG_HIT_NOTICE           = 156,
    MSG_SPEAK                = 158,
    MSG_SPEAK_RELAY          = 159,
    MSG_PICK_UP_REQUEST      = 163,
    MSG_PURCHASE_RESULT      = 165,
    MSG_GAME_STATE           = 167,
    MSG_ENTITY_UPDATE        = 170,
    MSG_REMOTE_CONSOLE       = 172,
    MSG_ENTITY_REFERENCE     = 185,
    MSG_USE_ITEM             = 186,
    MSG_USE_ITEM_RELAY       = 187,
    MSG_RESPAWN              = 188,
    MSG_WEAPON_REQUEST       = 190,
    MSG_GIVE_WEAPON          = 191,
    MSG_WORLD_STATE          = 195,
    MSG_ENTITY_SNAPSHOT      = 196,
    MSG_ADD_ENTITY           = 197,
    MSG_REMOVE_ENTITY        = 198,
    MSG_ADD_ARMY             = 201,
    MSG_CONTROL_REQUEST      = 202,
    MSG_RELEASE_CONTROL      = 203,
    MSG_ENTITY_CONTROL       = 204,
    MSG_KICKED               = 205,
    MSG_WARNED               = 206,
    MSG_DROP_ITEM_REQUEST    = 217,
    MSG_ENTER_WORLD_REQUEST  = 218,
};

// Sizes of the fixed records, identifier included.
const size_t kChatMessageSize        = 194;
const size_t kClientOptionsSize      = 7;
const size_t kNotificationSize       = 197;
const size_t kStartGameSize          = 145;
const size_t kViewPositionSize       = 13;
const size_t kStatusSize             = 4;
const size_t kChangeVehicleSize      = 6;
const size_t kBuyRequestSize         = 3;
const size_t kGameOverSize           = 137;
const size_t kKillNoticeSize         = 31;
const size_t kHitNoticeSize          = 5;
const size_t kSpeakSize              = 70;
const size_t kPickUpRequestSize      = 5;
const size_t kPurchaseResultSize     = 10;
const size_t kRemoteConsoleSize      = 145;
const size_t kUseItemSize            = 27;
const size_t kUseItemRelaySize       = 30;
const size_t kRespawnSize            = 17;
const size_t kWeaponRequestSize      = 13;
const size_t kGiveWeaponSize         = 14;
const size_t kControlRequestSize     = 7;
const size_t kEntityControlSize      = 8;
const size_t kKickedSize             = 130;
const size_t kEnterWorldRequestSize  = 3;
const size_t kBareMessageSize        = 1;   // 148, 203, 206, 217
const size_t kLargestFixedSize       = 197;

const int kMessageTextLength   = 192;   // chat and notification texts
const int kSpeakTextLength     = 64;
const int kLongTextLength      = 128;   // server name, game over, kick reason, remote command
const int kPasswordFieldLength = 16;
const int kDigestFieldLength   = 34;    // 32 hexadecimal digits, a terminator, one byte
const int kMaxWireNameLength   = 31;

// Physics types that give entity records their shape.
const int kPhysicsTypeSoldier = 2;
const int kPhysicsTypeVehicle = 3;

// Wire limits: the shared entity slots, the entity types, the player slots.
const int kWireSharedSlots    = 918;
const int kWireEntityTypes    = 266;
const int kWirePlayerSlots    = 64;
const int kMaxSeatRecords     = 1024;
const int kMaxArmyRecords     = 1024;

struct MessageTransport
{
    PacketPriority    priority;
    PacketReliability reliability;
    char              channel;
};
// The transport of a game message; false for an identifier not in the catalogue.
bool GetMessageTransport(uint8_t id, MessageTransport& transport);

// Copies text into a fixed field of n bytes: at most n-1 characters, the
// rest of the field zero.
void CopyWireText(char* field, size_t n, const char* text);
// Removes control characters (below 32, and 127) from a terminated text in place.
void StripControlCharacters(char* text);

// ---- Fixed records -------------------------------------------------------

struct ChatMessage         { char text[kMessageTextLength]; uint8_t slot; };                     // 134
struct ClientOptionsMessage{ uint8_t option1, randomValue, option2, option3, flag; };            // 138
struct NotificationMessage { char text[kMessageTextLength]; uint8_t kind, red, green, blue; };   // 139
struct StartGameMessage                                                                          // 140
{
    char    serverName[kLongTextLength];
    int32_t serverNumber;
    uint8_t gameplayMode;
    int32_t seed;
    uint8_t unitLimit;
    uint8_t nameDisplayMode;
    uint8_t mapNumber;
    int32_t team;
};
struct ViewPositionMessage { float x, y, z; };                                                   // 141
struct StatusMessage       { uint16_t framesPerSecond; uint8_t spectating; };                    // 143
struct ChangeVehicleMessage{ int32_t vehicle; uint8_t leave; };                                  // 145
struct BuyRequestMessage   { uint16_t item; };                                                   // 146
struct GameOverMessage     { char text[kLongTextLength]; int32_t result; int32_t timeToNextRound; }; // 147
struct KillNoticeMessage                                                                         // 149
{
    int32_t victim, killer;
    int32_t detail1, detail2, detail3;
    uint8_t detail4;
    float   detail5, detail6;
    uint8_t detail7;
};
struct HitNoticeMessage    { int16_t entity; int16_t weaponModel; };                             // 156
struct SpeakMessage        { int32_t entity; uint8_t spare; char text[kSpeakTextLength]; };      // 158, 159
struct PickUpRequestMessage{ int32_t entity; };                                                  // 163
struct PurchaseResultMessage { uint8_t done; int32_t row; uint8_t clip; uint16_t reserve; uint8_t purchase; }; // 165
struct RemoteConsoleMessage{ char password[kPasswordFieldLength]; char command[kLongTextLength]; }; // 172
struct UseItemMessage      { uint16_t entity; int32_t values[6]; };                              // 186
struct UseItemRelayMessage { uint16_t entity; int32_t values[6]; uint8_t clip; uint16_t reserve; }; // 187
struct RespawnMessage      { int32_t entity; float x, y, z; };                                   // 188
struct WeaponRequestMessage{ int32_t values[3]; };                                               // 190
struct GiveWeaponMessage   { uint8_t flag; int32_t weapon; int32_t values[2]; };                 // 191
struct ControlRequestMessage { int32_t entity; int16_t spare; };                                 // 202
struct EntityControlMessage{ int32_t entity; uint8_t clip; uint16_t reserve; };                  // 204
struct KickedMessage       { uint8_t hasReason; char reason[kLongTextLength]; };                 // 205
struct EnterWorldMessage   { int16_t characterModel; };                                          // 218

// Each encoder writes the whole record into out (at least its size) and
// returns the size; each decoder returns false for a packet that is too
// short or carries another identifier.
size_t EncodeChat(const ChatMessage& m, uint8_t* out);
bool   DecodeChat(const uint8_t* data, size_t length, ChatMessage& m);
size_t EncodeClientOptions(const ClientOptionsMessage& m, uint8_t* out);
bool   DecodeClientOptions(const uint8_t* data, size_t length, ClientOptionsMessage& m);
size_t EncodeNotification(const NotificationMessage& m, uint8_t* out);
bool   DecodeNotification(const uint8_t* data, size_t length, NotificationMessage& m);
size_t EncodeStartGame(const StartGameMessage& m, uint8_t* out);
bool   DecodeStartGame(const uint8_t* data, size_t length, StartGameMessage& m);
size_t EncodeViewPosition(const ViewPositionMessage& m, uint8_t* out);
bool   DecodeViewPosition(const uint8_t* data, size_t length, ViewPositionMessage& m);
size_t EncodeStatus(const StatusMessage& m, uint8_t* out);
bool   DecodeStatus(const uint8_t* data, size_t length, StatusMessage& m);
size_t EncodeChangeVehicle(const ChangeVehicleMessage& m, uint8_t* out);
bool   DecodeChangeVehicle(const uint8_t* data, size_t length, ChangeVehicleMessage& m);
size_t EncodeBuyRequest(const BuyRequestMessage& m, uint8_t* out);
bool   DecodeBuyRequest(const uint8_t* data, size_t length, BuyRequestMessage& m);
size_t EncodeGameOver(const GameOverMessage& m, uint8_t* out);
bool   DecodeGameOver(const uint8_t* data, size_t length, GameOverMessage& m);
size_t EncodeKillNotice(const KillNoticeMessage& m, uint8_t* out);
bool   DecodeKillNotice(const uint8_t* data, size_t length, KillNoticeMessage& m);
size_t EncodeHitNotice(const HitNoticeMessage& m, uint8_t* out);
bool   DecodeHitNotice(const uint8_t* data, size_t length, HitNoticeMessage& m);
size_t EncodeSpeak(uint8_t id, const SpeakMessage& m, uint8_t* out);   // 158 or 159
bool   DecodeSpeak(uint8_t id, const uint8_t* data, size_t length, SpeakMessage& m);
size_t EncodePickUpRequest(const PickUpRequestMessage& m, uint8_t* out);
bool   DecodePickUpRequest(const uint8_t* data, size_t length, PickUpRequestMessage& m);
size_t EncodePurchaseResult(const PurchaseResultMessage& m, uint8_t* out);
bool   DecodePurchaseResult(const uint8_t* data, size_t length, PurchaseResultMessage& m);
size_t EncodeRemoteConsole(const RemoteConsoleMessage& m, uint8_t* out);
bool   DecodeRemoteConsole(const uint8_t* data, size_t length, RemoteConsoleMessage& m);
size_t EncodeUseItem(const UseItemMessage& m, uint8_t* out);
bool   DecodeUseItem(const uint8_t* data, size_t length, UseItemMessage& m);
size_t EncodeUseItemRelay(const UseItemRelayMessage& m, uint8_t* out);
bool   DecodeUseItemRelay(const uint8_t* data, size_t length, UseItemRelayMessage& m);
size_t EncodeRespawn(const RespawnMessage& m, uint8_t* out);
bool   DecodeRespawn(const uint8_t* data, size_t length, RespawnMessage& m);
size_t EncodeWeaponRequest(const WeaponRequestMessage& m, uint8_t* out);
bool   DecodeWeaponRequest(const uint8_t* data, size_t length, WeaponRequestMessage& m);
size_t EncodeGiveWeapon(const GiveWeaponMessage& m, uint8_t* out);
bool   DecodeGiveWeapon(const uint8_t* data, size_t length, GiveWeaponMessage& m);
size_t EncodeControlRequest(const ControlRequestMessage& m, uint8_t* out);
bool   DecodeControlRequest(const uint8_t* data, size_t length, ControlRequestMessage& m);
size_t EncodeEntityControl(const EntityControlMessage& m, uint8_t* out);
bool   DecodeEntityControl(const uint8_t* data, size_t length, EntityControlMessage& m);
size_t EncodeKicked(const KickedMessage& m, uint8_t* out);
bool   DecodeKicked(const uint8_t* data, size_t length, KickedMessage& m);
size_t EncodeEnterWorld(const EnterWorldMessage& m, uint8_t* out);
bool   DecodeEnterWorld(const uint8_t* data, size_t length, EnterWorldMessage& m);
// 148, 203, 206 and 217: the identifier alone.
size_t EncodeBare(uint8_t id, uint8_t* out);
bool   DecodeBare(uint8_t id, const uint8_t* data, size_t length);

// ---- BitStream records ---------------------------------------------------

struct JoinRequestMessage                                                // 135
{
    int32_t  version;
    uint64_t steamId;
    int32_t  nameLength;
    char     name[kMaxWireNameLength + 1];
    char     digests[3][kDigestFieldLength];
};
void WriteJoinRequest(BitStream& out, const JoinRequestMessage& m);
// The join request in the server's order of checks, so that each refusal
// names the first field that failed.
enum JoinReadResult { JOIN_READ_OK, JOIN_READ_BAD_VERSION, JOIN_READ_BAD_NAME, JOIN_READ_BAD_DIGESTS };
JoinReadResult ReadJoinRequest(BitStream& in, JoinRequestMessage& m);   // name and digests zero-filled first

void WriteServerVersion(BitStream& out, int32_t version);                // 136
bool ReadServerVersion(BitStream& in, int32_t& version);

struct PlayerRecord                                                       // one slot of 144
{
    bool     present;
    float    x, y, z;
    uint8_t  framesPerSecond;
    int8_t   nameLength;
    char     name[kMaxWireNameLength + 1];
    int16_t  kills, deaths;
    int32_t  score;
    uint16_t ping;
    bool     spectating;
    uint8_t  slotValue;
    uint8_t  team;
    int16_t  controlledEntity;
    int16_t  characterEntity;
    int32_t  money;
    int32_t  onlineXP;
    uint64_t steamId;
};
struct PlayerRecordsMessage                                               // 144
{
    uint8_t      matchState;
    int32_t      victoryScore;
    uint8_t      serverValue;
    int8_t       ownSlot;
    PlayerRecord slots[kWirePlayerSlots];
};
void WritePlayerRecords(BitStream& out, const PlayerRecordsMessage& m);
// Refuses an own slot outside 0..63; a name longer than 31 bytes keeps its
// first 31 and skips the rest.
bool ReadPlayerRecords(BitStream& in, PlayerRecordsMessage& m);

struct SeatRecord { uint16_t occupant; uint16_t vehicle; uint8_t seat; };   // 153
void WriteVehicleSeats(BitStream& out, const SeatRecord* seats, uint16_t count);
bool ReadVehicleSeats(BitStream& in, SeatRecord* seats, int capacity, int& count);   // count above 1024 or capacity refused

struct GameStateMessage                                                    // 167
{
    uint8_t  gameplayMode;
    uint8_t  hour, minute;
    uint8_t  weatherType;
    double   heistTimeLeft;      // mode 1
    uint16_t bankEntity;         // mode 1
    uint16_t headquarters[3];    // mode 2
};
void WriteGameState(BitStream& out, const GameStateMessage& m);
bool ReadGameState(BitStream& in, GameStateMessage& m);

// The physics type of an entity type (170) or of the entity in a slot (185).
using PhysicsTypeOf = int (*)(int value);

struct EntityUpdateRecord                                                  // one record of 170
{
    uint16_t index;
    uint16_t type;
    uint8_t  changeMask;
    uint8_t  team;
    int16_t  health;
    float    position[3];
    // soldier
    float    heading;
    uint8_t  animationValue1, animationValue2;   // value x 255
    uint8_t  animationId1, animationId2;
    uint8_t  weaponRow;
    int8_t   secondAngle;                        // whole degrees
    // every other type
    float    rotation[4];
    // vehicle
    float    linearVelocity[3];
    float    angularVelocity[3];
    bool     vehicleFlag;
    uint8_t  vehicleValue1;
    int8_t   vehicleValue2;
};
void WriteEntityUpdateHeader(BitStream& out, uint16_t count);
void WriteEntityUpdateRecord(BitStream& out, const EntityUpdateRecord& r, int physicsType);
// The count as the client reads it (signed; 0 or less empties the shared
// entities); a count above 918 or a failed read is refused.
bool ReadEntityUpdateCount(BitStream& in, int16_t& count);
// Index and type first, so that the caller can stop on a bad one before
// the body; then the body in the shape of the type's physics type.
bool ReadEntityUpdateKey(BitStream& in, EntityUpdateRecord& r);
bool ReadEntityUpdateBody(BitStream& in, EntityUpdateRecord& r, int physicsType);

struct EntityReferenceRecord                                               // one record of 185
{
    uint16_t index;
    // vehicle
    bool     driverInput;
    float    driverValue1, driverValue2;
    bool     entityFlag;
    // every other type
    float    position[3];
    uint8_t  animationId1, animationId2;
    float    animationValue1, animationValue2;
    int8_t   secondAngle;      // whole degrees
    float    heading;          // degrees
};
void WriteEntityReferenceHeader(BitStream& out, uint16_t count);
void WriteEntityReferenceRecord(BitStream& out, const EntityReferenceRecord& r, int physicsType);
bool ReadEntityReferenceCount(BitStream& in, uint16_t& count);   // above 918 refused
bool ReadEntityReferenceIndex(BitStream& in, uint16_t& index);
bool ReadEntityReferenceBody(BitStream& in, EntityReferenceRecord& r, int physicsType);

struct AddEntityRecord                                                     // 197, and each record of 201 and 196
{
    int32_t index;
    float   x, y, z;
    int32_t type;
    uint8_t team;
    int32_t groupValue;
    uint8_t ownerSlot;
};
void WriteAddEntity(BitStream& out, const AddEntityRecord& r);
bool ReadAddEntity(BitStream& in, AddEntityRecord& r);
void WriteAddArmyHeader(BitStream& out, int32_t count);
void WriteAddArmyRecord(BitStream& out, const AddEntityRecord& r);
bool ReadAddArmyCount(BitStream& in, int32_t& count);   // 0..1024
bool ReadAddArmyRecord(BitStream& in, AddEntityRecord& r);
void WriteRemoveEntity(BitStream& out, int32_t index);                    // 198
bool ReadRemoveEntity(BitStream& in, int32_t& index);
// 196: the identifier, then per slot a present bit and, when set, the record
// without its index (the slot is the index).
void WriteSnapshotHeader(BitStream& out);
void WriteSnapshotSlot(BitStream& out, const AddEntityRecord* present);   // null: absent
// false when the slot's bit is absent or beyond the message; a present bit
// without its whole record also gives false and sets truncated.
bool ReadSnapshotSlot(BitStream& in, AddEntityRecord& r, bool& truncated);
// True when a received packet may be taken for what its identifier says:
// the network layer's own identifiers (below 134) only when the layer made
// the packet itself, or for the unconnected ping and pong it checked; a
// message from afar that starts with one of them is refused, and so is a
// time-stamped message whose identifier is not a game message.
bool IsTrustedIdentifier(const uint8_t* data, uint32_t length, bool generatedLocally);
// Skips the identifier byte of a received message.
bool SkipMessageId(BitStream& in, uint8_t expected);

// The client's request limits: a limited request goes out only when its
// interval has passed since the last one sent under the same timer (some
// requests share one); a request held back is dropped, not queued.
class CRequestTimers
{
public:
    CRequestTimers() { Reset(); }
    void Reset();                                   // every timer ready
    // True, and the timer stamped, when the request may go out now.
    // Identifiers without a limit always pass.
    bool TrySend(uint8_t id, double nowMs);
    // 185: the interval is the console value, kept within 16.666667..250 ms.
    bool TrySendEntityReference(double nowMs, float tickRateMs);
    static float ClampEntityReferenceInterval(float tickRateMs);

private:
    enum Timer { kVehicle, kBuy, kReload, kPickUpOrDrop, kControl, kWeapon, kEntityReference, kTimerCount };
    double m_LastSent[kTimerCount];
};
