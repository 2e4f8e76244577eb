// The BitStream records of the game protocol. Every read is checked; a
// reader that runs out of bits fails and the caller drops the message.
#include "net/GameMessages.h"
#include "platform/net/BitStream.h"

#include <cstring>

// Reads one byte and compares it with the expected id. The byte is consumed even when it does not
// match, so after a false result the stream is already past the id and the caller must drop the
// message.
bool SkipMessageId(BitStream& in, uint8_t expected)
{
    uint8_t id = 0;
    return in.Read(id) && id == expected;
}

// The field order here must match ReadJoinRequest exactly: id byte, version, steamId, nameLength,
// the name bytes, then each digest as a fixed block of kDigestFieldLength bytes.
void WriteJoinRequest(BitStream& out, const JoinRequestMessage& m)
{
    out.Write(uint8_t(MSG_JOIN_REQUEST));
    out.Write(m.version);
    out.Write(m.steamId);
    out.Write(m.nameLength);
    // Exactly nameLength bytes go out with no terminator. The reader rebuilds the name from the
    // length alone.
    out.Write(m.name, unsigned(m.nameLength));
    for (const char* digest : m.digests)
        out.Write(digest, kDigestFieldLength);
}

// Zeroes the name, digests, steamId and nameLength first, so every early return leaves them in a
// known empty state. The result code says which stage failed: version, name or digests.
JoinReadResult ReadJoinRequest(BitStream& in, JoinRequestMessage& m)
{
    memset(m.name, 0, sizeof(m.name));
    memset(m.digests, 0, sizeof(m.digests));
    m.steamId = 0;
    m.nameLength = 0;
    // Version becomes -1 only when the id or version could not be read. A version that was read
    // but is not supported keeps the value that was sent.
    if (!SkipMessageId(in, MSG_JOIN_REQUEST) || !in.Read(m.version))
    {
        m.version = -1;
        return JOIN_READ_BAD_VERSION;
    }
    // Only version 13 is accepted. Any other value stops the read before the steamId and name.
    if (m.version != 13)
        return JOIN_READ_BAD_VERSION;
    in.Read(m.steamId);
    // The length must lie in 1..kMaxWireNameLength before any name bytes are read. This bounds the
    // copy into m.name, and an empty name is rejected.
    if (!in.Read(m.nameLength) || m.nameLength < 1 || m.nameLength > kMaxWireNameLength ||
        !in.Read(m.name, unsigned(m.nameLength)))
        return JOIN_READ_BAD_NAME;
    // Each digest is read as a fixed-length block. The first short read fails the whole message.
    for (char* digest : m.digests)
        if (!in.Read(digest, kDigestFieldLength))
            return JOIN_READ_BAD_DIGESTS;
    return JOIN_READ_OK;
}

void WriteServerVersion(BitStream& out, int32_t version)
{
    out.Write(uint8_t(MSG_SERVER_VERSION));
    out.Write(version);
}

bool ReadServerVersion(BitStream& in, int32_t& version)
{
    return SkipMessageId(in, MSG_SERVER_VERSION) && in.Read(version);
}

namespace
{
    // A present flag always goes first. An absent slot costs only that flag, and the reader stops
    // after it.
    void WritePlayerRecord(BitStream& out, const PlayerRecord& p)
    {
        out.Write(p.present);
        if (!p.present)
            return;
        out.Write(p.x);
        out.Write(p.y);
        out.Write(p.z);
        out.Write(p.framesPerSecond);
        // Clamps the sent length to 0..kMaxWireNameLength. A negative nameLength sends 0 name
        // bytes, and a larger one sends only the first kMaxWireNameLength bytes. The length
        // written always equals the number of bytes that follow.
        int8_t length = p.nameLength < 0 ? 0 : (p.nameLength > kMaxWireNameLength ? int8_t(kMaxWireNameLength) : p.nameLength);
        out.Write(length);
        out.Write(p.name, unsigned(length));
        out.Write(p.kills);
        out.Write(p.deaths);
        out.Write(p.score);
        out.Write(p.ping);
        out.Write(p.spectating);
        out.Write(p.slotValue);
        out.Write(p.team);
        out.Write(p.controlledEntity);
        out.Write(p.characterEntity);
        out.Write(p.money);
        out.Write(p.onlineXP);
        out.Write(p.steamId);
    }

    // The declared length is stored as sent. A length of zero or less reads no bytes and leaves
    // the name empty. For a longer name, only kMaxWireNameLength bytes are kept and the rest are
    // skipped, so the following fields stay aligned. For example, a length of kMaxWireNameLength +
    // 5 keeps kMaxWireNameLength bytes and ignores 5.
    bool ReadPlayerName(BitStream& in, PlayerRecord& p)
    {
        memset(p.name, 0, sizeof(p.name));
        if (!in.Read(p.nameLength))
            return false;
        int length = p.nameLength;
        if (length <= 0)
            return true;
        int kept = length > kMaxWireNameLength ? kMaxWireNameLength : length;
        if (!in.Read(p.name, unsigned(kept)))
            return false;
        return in.IgnoreBytes(unsigned(length - kept));
    }

    bool ReadPlayerRecord(BitStream& in, PlayerRecord& p)
    {
        // Zeroing the whole record means an absent slot reads back as all zeros.
        memset(&p, 0, sizeof(p));
        if (!in.Read(p.present))
            return false;
        if (!p.present)
            return true;
        // These reads must follow the writer's order. The && chain stops at the first read that
        // fails.
        return in.Read(p.x) && in.Read(p.y) && in.Read(p.z) && in.Read(p.framesPerSecond) && ReadPlayerName(in, p) &&
               in.Read(p.kills) && in.Read(p.deaths) && in.Read(p.score) && in.Read(p.ping) && in.Read(p.spectating) &&
               in.Read(p.slotValue) && in.Read(p.team) && in.Read(p.controlledEntity) && in.Read(p.characterEntity) &&
               in.Read(p.money) && in.Read(p.onlineXP) && in.Read(p.steamId);
    }
}

void WritePlayerRecords(BitStream& out, const PlayerRecordsMessage& m)
{
    out.Write(uint8_t(MSG_PLAYER_RECORDS));
    out.Write(m.matchState);
    out.Write(m.victoryScore);
    out.Write(m.serverValue);
    out.Write(m.ownSlot);
    // Every element of m.slots is written, absent ones as a single flag. The reader walks the same
    // fixed array, so both ends agree on the slot count without sending it.
    for (const PlayerRecord& p : m.slots)
        WritePlayerRecord(out, p);
}

bool ReadPlayerRecords(BitStream& in, PlayerRecordsMessage& m)
{
    if (!SkipMessageId(in, MSG_PLAYER_RECORDS) || !in.Read(m.matchState) || !in.Read(m.victoryScore) ||
        !in.Read(m.serverValue) || !in.Read(m.ownSlot))
        return false;
    // ownSlot must lie in 0..kWirePlayerSlots-1. A value outside that range fails the message
    // before any slot is read.
    if (m.ownSlot < 0 || m.ownSlot >= kWirePlayerSlots)
        return false;
    for (PlayerRecord& p : m.slots)
        if (!ReadPlayerRecord(in, p))
            return false;
    return true;
}

// The seats array must hold at least count entries. Each entry is written as occupant, vehicle,
// seat.
void WriteVehicleSeats(BitStream& out, const SeatRecord* seats, uint16_t count)
{
    out.Write(uint8_t(MSG_VEHICLE_SEATS));
    out.Write(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        out.Write(seats[i].occupant);
        out.Write(seats[i].vehicle);
        out.Write(seats[i].seat);
    }
}

// count is set to 0 on entry and becomes n only after every triple has been read. On any failure
// it stays 0, even if some entries in seats were already overwritten.
bool ReadVehicleSeats(BitStream& in, SeatRecord* seats, int capacity, int& count)
{
    uint16_t n = 0;
    count = 0;
    // n is checked against both kMaxSeatRecords and the caller's capacity before anything is
    // written into seats.
    if (!SkipMessageId(in, MSG_VEHICLE_SEATS) || !in.Read(n) || n > kMaxSeatRecords || n > capacity)
        return false;
    for (int i = 0; i < n; ++i)
        if (!in.Read(seats[i].occupant) || !in.Read(seats[i].vehicle) || !in.Read(seats[i].seat))
            return false;
    count = n;
    return true;
}

// gameplayMode selects the trailing fields. Mode 1 adds the heist time and bank entity, mode 2
// adds three headquarters values, and any other mode adds nothing.
void WriteGameState(BitStream& out, const GameStateMessage& m)
{
    out.Write(uint8_t(MSG_GAME_STATE));
    out.Write(m.gameplayMode);
    out.Write(m.hour);
    out.Write(m.minute);
    out.Write(m.weatherType);
    if (m.gameplayMode == 1)
    {
        out.Write(m.heistTimeLeft);
        out.Write(m.bankEntity);
    }
    else if (m.gameplayMode == 2)
    {
        for (uint16_t hq : m.headquarters)
            out.Write(hq);
    }
}

bool ReadGameState(BitStream& in, GameStateMessage& m)
{
    // Defaults are set before reading, so fields the current mode does not carry hold 0.0 or
    // 0xFFFF rather than stale values.
    m.heistTimeLeft = 0.0;
    m.bankEntity = 0xFFFF;
    m.headquarters[0] = m.headquarters[1] = m.headquarters[2] = 0xFFFF;
    if (!SkipMessageId(in, MSG_GAME_STATE) || !in.Read(m.gameplayMode) || !in.Read(m.hour) || !in.Read(m.minute) ||
        !in.Read(m.weatherType))
        return false;
    if (m.gameplayMode == 1)
        return in.Read(m.heistTimeLeft) && in.Read(m.bankEntity);
    if (m.gameplayMode == 2)
        return in.Read(m.headquarters[0]) && in.Read(m.headquarters[1]) && in.Read(m.headquarters[2]);
    return true;
}

// Only the id and count are written here. The caller must then append exactly count records with
// WriteEntityUpdateRecord.
void WriteEntityUpdateHeader(BitStream& out, uint16_t count)
{
    out.Write(uint8_t(MSG_ENTITY_UPDATE));
    out.Write(count);
}

// physicsType is not sent. The reader must work out the same type for the entity, or every later
// field is misread. Soldiers send heading and animation fields. Other types send rotation, and
// vehicles also send both velocities and three vehicle values.
void WriteEntityUpdateRecord(BitStream& out, const EntityUpdateRecord& r, int physicsType)
{
    out.Write(r.index);
    out.Write(r.type);
    out.Write(r.changeMask);
    out.Write(r.team);
    out.Write(r.health);
    for (float v : r.position)
        out.Write(v);
    if (physicsType == kPhysicsTypeSoldier)
    {
        out.Write(r.heading);
        out.Write(r.animationValue1);
        out.Write(r.animationValue2);
        out.Write(r.animationId1);
        out.Write(r.animationId2);
        out.Write(r.weaponRow);
        out.Write(r.secondAngle);
        return;
    }
    for (float v : r.rotation)
        out.Write(v);
    if (physicsType != kPhysicsTypeVehicle)
        return;
    for (float v : r.linearVelocity)
        out.Write(v);
    for (float v : r.angularVelocity)
        out.Write(v);
    out.Write(r.vehicleFlag);
    out.Write(r.vehicleValue1);
    out.Write(r.vehicleValue2);
}

bool ReadEntityUpdateCount(BitStream& in, int16_t& count)
{
    // A count larger than kWireSharedSlots fails the message before any record is read.
    return SkipMessageId(in, MSG_ENTITY_UPDATE) && in.Read(count) && count <= kWireSharedSlots;
}

// The key is read apart from the body so the caller can look up the entity's physics type before
// calling ReadEntityUpdateBody. weaponRow defaults to 10 and keeps that value for any body that is
// not a soldier.
bool ReadEntityUpdateKey(BitStream& in, EntityUpdateRecord& r)
{
    memset(&r, 0, sizeof(r));
    r.weaponRow = 10;
    return in.Read(r.index) && in.Read(r.type);
}

// This mirrors WriteEntityUpdateRecord branch for branch, with the same physicsType the writer
// used.
bool ReadEntityUpdateBody(BitStream& in, EntityUpdateRecord& r, int physicsType)
{
    if (!in.Read(r.changeMask) || !in.Read(r.team) || !in.Read(r.health) || !in.Read(r.position[0]) ||
        !in.Read(r.position[1]) || !in.Read(r.position[2]))
        return false;
    if (physicsType == kPhysicsTypeSoldier)
        return in.Read(r.heading) && in.Read(r.animationValue1) && in.Read(r.animationValue2) && in.Read(r.animationId1) &&
               in.Read(r.animationId2) && in.Read(r.weaponRow) && in.Read(r.secondAngle);
    for (float& v : r.rotation)
        if (!in.Read(v))
            return false;
    if (physicsType != kPhysicsTypeVehicle)
        return true;
    for (float& v : r.linearVelocity)
        if (!in.Read(v))
            return false;
    for (float& v : r.angularVelocity)
        if (!in.Read(v))
            return false;
    return in.Read(r.vehicleFlag) && in.Read(r.vehicleValue1) && in.Read(r.vehicleValue2);
}

void WriteEntityReferenceHeader(BitStream& out, uint16_t count)
{
    out.Write(uint8_t(MSG_ENTITY_REFERENCE));
    out.Write(count);
}

// Vehicles send only the driver input fields and entityFlag. Every other type sends position,
// animation and angle fields instead.
void WriteEntityReferenceRecord(BitStream& out, const EntityReferenceRecord& r, int physicsType)
{
    out.Write(r.index);
    if (physicsType == kPhysicsTypeVehicle)
    {
        out.Write(r.driverInput);
        out.Write(r.driverValue1);
        out.Write(r.driverValue2);
        out.Write(r.entityFlag);
        return;
    }
    for (float v : r.position)
        out.Write(v);
    out.Write(r.animationId1);
    out.Write(r.animationId2);
    out.Write(r.animationValue1);
    out.Write(r.animationValue2);
    out.Write(r.secondAngle);
    out.Write(r.heading);
}

bool ReadEntityReferenceCount(BitStream& in, uint16_t& count)
{
    // A count larger than kWireSharedSlots fails the message before any record is read.
    return SkipMessageId(in, MSG_ENTITY_REFERENCE) && in.Read(count) && count <= kWireSharedSlots;
}

// The index is read on its own so the caller can work out the physics type before calling
// ReadEntityReferenceBody.
bool ReadEntityReferenceIndex(BitStream& in, uint16_t& index)
{
    return in.Read(index);
}

bool ReadEntityReferenceBody(BitStream& in, EntityReferenceRecord& r, int physicsType)
{
    if (physicsType == kPhysicsTypeVehicle)
        return in.Read(r.driverInput) && in.Read(r.driverValue1) && in.Read(r.driverValue2) && in.Read(r.entityFlag);
    return in.Read(r.position[0]) && in.Read(r.position[1]) && in.Read(r.position[2]) && in.Read(r.animationId1) &&
           in.Read(r.animationId2) && in.Read(r.animationValue1) && in.Read(r.animationValue2) && in.Read(r.secondAngle) &&
           in.Read(r.heading);
}

namespace
{
    // The shared field order used by add-entity, add-army and snapshot records. The index is
    // written separately, and a snapshot slot sends no index at all.
    void WriteEntityFields(BitStream& out, const AddEntityRecord& r)
    {
        out.Write(r.x);
        out.Write(r.y);
        out.Write(r.z);
        out.Write(r.type);
        out.Write(r.team);
        out.Write(r.groupValue);
        out.Write(r.ownerSlot);
    }

    bool ReadEntityFields(BitStream& in, AddEntityRecord& r)
    {
        return in.Read(r.x) && in.Read(r.y) && in.Read(r.z) && in.Read(r.type) && in.Read(r.team) && in.Read(r.groupValue) &&
               in.Read(r.ownerSlot);
    }
}

void WriteAddEntity(BitStream& out, const AddEntityRecord& r)
{
    out.Write(uint8_t(MSG_ADD_ENTITY));
    out.Write(r.index);
    WriteEntityFields(out, r);
}

bool ReadAddEntity(BitStream& in, AddEntityRecord& r)
{
    return SkipMessageId(in, MSG_ADD_ENTITY) && in.Read(r.index) && ReadEntityFields(in, r);
}

// The header carries the record count. The caller must then write exactly that many records with
// WriteAddArmyRecord.
void WriteAddArmyHeader(BitStream& out, int32_t count)
{
    out.Write(uint8_t(MSG_ADD_ARMY));
    out.Write(count);
}

void WriteAddArmyRecord(BitStream& out, const AddEntityRecord& r)
{
    out.Write(r.index);
    WriteEntityFields(out, r);
}

bool ReadAddArmyCount(BitStream& in, int32_t& count)
{
    // The count must lie in 0..kMaxArmyRecords. A negative count fails the read.
    return SkipMessageId(in, MSG_ADD_ARMY) && in.Read(count) && count >= 0 && count <= kMaxArmyRecords;
}

bool ReadAddArmyRecord(BitStream& in, AddEntityRecord& r)
{
    return in.Read(r.index) && ReadEntityFields(in, r);
}

void WriteRemoveEntity(BitStream& out, int32_t index)
{
    out.Write(uint8_t(MSG_REMOVE_ENTITY));
    out.Write(index);
}

bool ReadRemoveEntity(BitStream& in, int32_t& index)
{
    return SkipMessageId(in, MSG_REMOVE_ENTITY) && in.Read(index);
}

// The header is just the id byte. The slots follow with no count in front of them.
void WriteSnapshotHeader(BitStream& out)
{
    out.Write(uint8_t(MSG_ENTITY_SNAPSHOT));
}

// A null pointer writes only a false flag, which marks an empty slot.
void WriteSnapshotSlot(BitStream& out, const AddEntityRecord* present)
{
    out.Write(present != nullptr);
    if (present != nullptr)
        WriteEntityFields(out, *present);
}

// There are three outcomes. True means a filled slot. False with truncated unset means an empty
// slot or a missing flag. False with truncated set means the flag said present but the fields ran
// out.
bool ReadSnapshotSlot(BitStream& in, AddEntityRecord& r, bool& truncated)
{
    truncated = false;
    bool present = false;
    if (!in.Read(present) || !present)
        return false;
    if (!ReadEntityFields(in, r))
    {
        truncated = true;
        return false;
    }
    return true;
}
