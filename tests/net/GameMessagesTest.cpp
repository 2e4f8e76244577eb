// The game protocol's bytes: golden arrays written from the message layouts
// (fixed records little-endian, BitStream records big-endian and packed bit
// after bit), short records refused, and the request limits.
#include "net/GameMessages.h"
#include "platform/net/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
    // Tests the game message encoders and decoders byte for byte against golden arrays written by
    // hand. Fixed-size records use Encode/Decode pairs on plain buffers. Stream records use
    // Write/Read functions on a BitStream, and Written copies out what a stream holds. Every
    // decoder must refuse input that is one byte short or starts with the wrong id, and the count
    // readers must refuse counts that are too large. The last two tests cover the rate limits in
    // CRequestTimers and the transport settings of each message.
    typedef std::vector<uint8_t> Bytes;

    // A golden array of n zero bytes with the listed bytes set at their offsets.
    Bytes At(size_t n, std::initializer_list<std::pair<size_t, uint8_t>> set)
    {
        Bytes bytes(n, 0);
        // bytes.at throws on an offset past n, so a mistyped offset in a golden table makes the
        // test fail instead of writing outside the vector.
        for (const auto& [offset, value] : set)
            bytes.at(offset) = value;
        return bytes;
    }

    // Joins the parts in order. Stream goldens are built this way from a header part and record
    // parts.
    Bytes Concat(std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    Bytes Written(const BitStream& s)
    {
        // Only the bytes the stream has used are copied. A partly filled last byte is included,
        // and its unused bits are zero.
        return Bytes(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
    }

    // One fixed kind: its golden bytes, how the code writes them, and a
    // decoder that must refuse the record one byte short.
    struct FixedCase
    {
        const char*                                  name;
        Bytes                                        golden;
        // Writes the record into the buffer and returns the number of bytes written.
        std::function<size_t(uint8_t*)>              encode;
        // Reports whether a buffer of the given length decodes as this kind of record.
        std::function<bool(const uint8_t*, size_t)>  decode;
    };

    // Hides the message type M. The encode lambda keeps a copy of m, and decode fills a fresh M on
    // each call, so only whether the bytes are accepted is checked, not the decoded values.
    template <typename M, typename E, typename D> FixedCase Case(const char* name, Bytes golden, M m, E e, D d)
    {
        return { name, std::move(golden), [m, e](uint8_t* out) { return e(m, out); },
                 [d](const uint8_t* data, size_t length) { M back{}; return d(data, length, back); } };
    }

    std::vector<FixedCase> FixedCases()
    {
        ChatMessage chat{};
        strcpy(chat.text, "hi");
        chat.slot = 3;
        NotificationMessage note{};
        strcpy(note.text, "Bob has joined the server.");
        note.kind = 52; note.red = 128; note.green = 128; note.blue = 255;
        StartGameMessage start{};
        strcpy(start.serverName, "S");
        start.serverNumber = 2; start.gameplayMode = 3; start.seed = 1000; start.unitLimit = 2;
        start.nameDisplayMode = 0; start.mapNumber = 1; start.team = 0;
        GameOverMessage over{};
        strcpy(over.text, "W");
        over.result = 1; over.timeToNextRound = 20000;
        KillNoticeMessage kill{ 7, -1, 1, 2, 3, 4, 1.0f, -2.0f, 5 };
        SpeakMessage speak{ 9, 0, "ok" };
        RemoteConsoleMessage rcon{};
        strcpy(rcon.password, "pw");
        strcpy(rcon.command, "kick x");
        KickedMessage kicked{};
        kicked.hasReason = 1;
        strcpy(kicked.reason, "no");

        // Every golden starts with the id byte, and fixed records store numbers little-endian. For
        // example, seed 1000 is 0xE8 0x03, 300 is 0x2C 0x01, -1 is four 0xFF bytes, and 1.0f is 00
        // 00 80 3F. Speak gets wrapping lambdas because its encoder and decoder take the message
        // id as an extra argument.
        return {
            Case("134 chat", At(194, { { 0, 134 }, { 1, 'h' }, { 2, 'i' }, { 193, 3 } }), chat, EncodeChat, DecodeChat),
            Case("138 options", Bytes{ 138, 1, 19, 2, 3, 1, 0 }, ClientOptionsMessage{ 1, 19, 2, 3, 1 }, EncodeClientOptions,
                 DecodeClientOptions),
            Case("139 notification",
                 [] { Bytes b = At(197, { { 0, 139 }, { 193, 52 }, { 194, 128 }, { 195, 128 }, { 196, 255 } });
                      // The 26 characters are copied without a terminator, because At has already
                      // left every byte after them at zero.
                      memcpy(&b[1], "Bob has joined the server.", 26); return b; }(),
                 note, EncodeNotification, DecodeNotification),
            Case("140 start game",
                 At(145, { { 0, 140 }, { 1, 'S' }, { 129, 2 }, { 133, 3 }, { 134, 0xE8 }, { 135, 0x03 }, { 138, 2 }, { 140, 1 } }),
                 start, EncodeStartGame, DecodeStartGame),
            Case("141 view", Bytes{ 141, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF }, ViewPositionMessage{ 1.0f, 2.0f, -1.0f },
                 EncodeViewPosition, DecodeViewPosition),
            Case("143 status", Bytes{ 143, 0x2C, 0x01, 1 }, StatusMessage{ 300, 1 }, EncodeStatus, DecodeStatus),
            Case("145 vehicle", Bytes{ 145, 0xFF, 0xFF, 0xFF, 0xFF, 1 }, ChangeVehicleMessage{ -1, 1 }, EncodeChangeVehicle,
                 DecodeChangeVehicle),
            Case("146 buy", Bytes{ 146, 0xE2, 0 }, BuyRequestMessage{ 226 }, EncodeBuyRequest, DecodeBuyRequest),
            Case("147 game over", At(137, { { 0, 147 }, { 1, 'W' }, { 129, 1 }, { 133, 0x20 }, { 134, 0x4E } }), over, EncodeGameOver,
                 DecodeGameOver),
            Case("149 kill", Bytes{ 149, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4,
                                    0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 5 },
                 kill, EncodeKillNotice, DecodeKillNotice),
            Case("156 hit", Bytes{ 156, 5, 0, 0xFF, 0xFF }, HitNoticeMessage{ 5, -1 }, EncodeHitNotice, DecodeHitNotice),
            Case("158 speak", At(70, { { 0, 158 }, { 1, 9 }, { 6, 'o' }, { 7, 'k' } }), speak,
                 [](const SpeakMessage& m, uint8_t* out) { return EncodeSpeak(MSG_SPEAK, m, out); },
                 [](const uint8_t* d, size_t n, SpeakMessage& m) { return DecodeSpeak(MSG_SPEAK, d, n, m); }),
            Case("163 pick up", Bytes{ 163, 4, 3, 2, 1 }, PickUpRequestMessage{ 0x01020304 }, EncodePickUpRequest, DecodePickUpRequest),
            Case("165 purchase", Bytes{ 165, 1, 0xFF, 0xFF, 0xFF, 0xFF, 30, 0x2C, 0x01, 1 }, PurchaseResultMessage{ 1, -1, 30, 300, 1 },
                 EncodePurchaseResult, DecodePurchaseResult),
            Case("172 remote console", At(145, { { 0, 172 }, { 1, 'p' }, { 2, 'w' }, { 17, 'k' }, { 18, 'i' }, { 19, 'c' }, { 20, 'k' },
                                                 { 21, ' ' }, { 22, 'x' } }),
                 rcon, EncodeRemoteConsole, DecodeRemoteConsole),
            Case("186 use item", Bytes{ 186, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF },
                 UseItemMessage{ 3, { 1, 2, 3, 4, 5, -6 } }, EncodeUseItem, DecodeUseItem),
            Case("187 use item relay", At(30, { { 0, 187 }, { 1, 3 }, { 3, 1 }, { 27, 12 }, { 28, 0x2C }, { 29, 0x01 } }),
                 UseItemRelayMessage{ 3, { 1, 0, 0, 0, 0, 0 }, 12, 300 }, EncodeUseItemRelay, DecodeUseItemRelay),
            Case("188 respawn", Bytes{ 188, 7, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF }, RespawnMessage{ 7, 1.0f, 2.0f, -1.0f },
                 EncodeRespawn, DecodeRespawn),
            Case("190 weapon", Bytes{ 190, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0 }, WeaponRequestMessage{ { 1, 2, 3 } }, EncodeWeaponRequest,
                 DecodeWeaponRequest),
            Case("191 give weapon", Bytes{ 191, 1, 0xFC, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0 }, GiveWeaponMessage{ 1, -4, { 2, 3 } },
                 EncodeGiveWeapon, DecodeGiveWeapon),
            Case("202 control", Bytes{ 202, 12, 0, 0, 0, 0xFF, 0xFF }, ControlRequestMessage{ 12, -1 }, EncodeControlRequest,
                 DecodeControlRequest),
            Case("204 entity control", Bytes{ 204, 12, 0, 0, 0, 30, 90, 0 }, EntityControlMessage{ 12, 30, 90 }, EncodeEntityControl,
                 DecodeEntityControl),
            Case("205 kicked", At(130, { { 0, 205 }, { 1, 1 }, { 2, 'n' }, { 3, 'o' } }), kicked, EncodeKicked, DecodeKicked),
            Case("218 enter world", Bytes{ 218, 0x9F, 0 }, EnterWorldMessage{ 159 }, EncodeEnterWorld, DecodeEnterWorld),
        };
    }
}

// The out buffer is filled with 0xAA, so any byte the encoder skips shows up as a mismatch against
// the golden. Each case must encode to its golden, decode it, refuse it one byte short, and refuse
// it again when the first byte is 137, which the transport test shows has no entry.
TEST(GameMessages, FixedRecordsHaveTheirLayoutAndRefuseOneByteShort)
{
    for (const FixedCase& c : FixedCases())
    {
        SCOPED_TRACE(c.name);
        // The eight spare bytes keep a slight overrun inside the array, and only the first size
        // bytes are compared.
        uint8_t out[kLargestFixedSize + 8];
        memset(out, 0xAA, sizeof(out));
        size_t size = c.encode(out);
        EXPECT_EQ(Bytes(out, out + size), c.golden);
        EXPECT_TRUE(c.decode(c.golden.data(), c.golden.size()));
        EXPECT_FALSE(c.decode(c.golden.data(), c.golden.size() - 1));
        Bytes other = c.golden;
        other[0] = 137;
        EXPECT_FALSE(c.decode(other.data(), other.size()));
    }
    // These messages are the id byte and nothing else, so decoding zero bytes must fail.
    for (uint8_t id : { MSG_RELOAD_REQUEST, MSG_RELEASE_CONTROL, MSG_WARNED, MSG_DROP_ITEM_REQUEST })
    {
        uint8_t out[1];
        EXPECT_EQ(EncodeBare(id, out), 1u);
        EXPECT_EQ(out[0], id);
        EXPECT_TRUE(DecodeBare(id, out, 1));
        EXPECT_FALSE(DecodeBare(id, out, 0));
    }
}

TEST(GameMessages, TextFieldsAreTerminatedAndZeroedAfterTheText)
{
    // A whole input line of 192 characters arrives cut to 191 and terminated,
    // and a shorter line leaves nothing of an earlier one behind it.
    ChatMessage chat{};
    // The text is filled with 'x' and cut at index 3. On the wire, bytes 1 to 3 are "xxx" and byte
    // 4 onward must be zero, so the encoder must not copy the leftover 'x' bytes.
    memset(chat.text, 'x', sizeof(chat.text));
    chat.text[3] = '\0';
    uint8_t out[kChatMessageSize];
    EncodeChat(chat, out);
    for (size_t i = 4; i < 1 + kMessageTextLength; ++i)
        ASSERT_EQ(out[i], 0) << i;

    // All 192 text bytes are 'A' with no terminator anywhere in the record.
    Bytes full(kChatMessageSize, 'A');
    full[0] = MSG_CHAT;
    ChatMessage back{};
    ASSERT_TRUE(DecodeChat(full.data(), full.size(), back));
    EXPECT_EQ(strlen(back.text), 191u);

    // The escape, newline and DEL characters are removed in place. The printable "[1m" that
    // followed the escape stays.
    char name[] = "Bo\x1b[1mb\n\x7f";
    StripControlCharacters(name);
    EXPECT_STREQ(name, "Bo[1mb");
}

// After id 135, the version and the name length are four big-endian bytes each and the account id
// is eight. The name goes out raw with no terminator, followed by three digests.
TEST(GameMessages, JoinRequestIsBigEndianWithRawNameAndDigests)
{
    JoinRequestMessage join{};
    join.version = 13;
    join.steamId = 0x0102030405060708ull;
    join.nameLength = 3;
    memcpy(join.name, "Bob", 3);
    for (int i = 0; i < 3; ++i)
        memset(join.digests[i], 'a' + i, 32);
    BitStream s;
    WriteJoinRequest(s, join);

    // Each digest takes 34 bytes on the wire: the 32 bytes that were set, then two zero bytes.
    Bytes digests;
    for (int i = 0; i < 3; ++i)
    {
        Bytes d(34, 0);
        for (int k = 0; k < 32; ++k)
            d[k] = uint8_t('a' + i);
        digests.insert(digests.end(), d.begin(), d.end());
    }
    Bytes golden = Concat({ { 135, 0, 0, 0, 13, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 3, 'B', 'o', 'b' }, digests });
    EXPECT_EQ(Written(s), golden);

    BitStream in(golden.data(), unsigned(golden.size()), false);
    JoinRequestMessage back{};
    ASSERT_EQ(ReadJoinRequest(in, back), JOIN_READ_OK);
    EXPECT_STREQ(back.name, "Bob");
    EXPECT_EQ(back.steamId, join.steamId);
}

// Reading stops at the first field that fails. Version 12, and a stream that ends inside the
// version, both give BAD_VERSION. Name lengths 0 and 32, and a name cut short, give BAD_NAME. A
// valid one-byte name "B" followed by too few bytes gives BAD_DIGESTS.
TEST(GameMessages, JoinRequestNamesTheFirstFieldThatFails)
{
    struct Row { Bytes bytes; JoinReadResult result; };
    const Row rows[] = {
        { { 135, 0, 0, 0, 12 }, JOIN_READ_BAD_VERSION },
        { { 135, 0, 0 }, JOIN_READ_BAD_VERSION },
        { { 135, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, JOIN_READ_BAD_NAME },        // length 0
        { { 135, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32 }, JOIN_READ_BAD_NAME },       // length 32
        { { 135, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 'B' }, JOIN_READ_BAD_NAME },   // cut in the name
        { { 135, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'B', '0' }, JOIN_READ_BAD_DIGESTS },
    };
    for (const Row& row : rows)
    {
        Bytes bytes = row.bytes;
        BitStream in(bytes.data(), unsigned(bytes.size()), false);
        JoinRequestMessage m{};
        EXPECT_EQ(ReadJoinRequest(in, m), row.result) << bytes.size();
    }
}

// Stream records are big-endian. The version 13 and entity index 7 each go out as four bytes after
// the id.
TEST(GameMessages, SmallBitStreamRecordsAreBigEndian)
{
    BitStream version;
    WriteServerVersion(version, 13);
    EXPECT_EQ(Written(version), (Bytes{ 136, 0, 0, 0, 13 }));

    BitStream remove;
    WriteRemoveEntity(remove, 7);
    EXPECT_EQ(Written(remove), (Bytes{ 198, 0, 0, 0, 7 }));

    BitStream add;
    WriteAddEntity(add, AddEntityRecord{ 5, 1.0f, 2.0f, -1.0f, 159, 1, -1, 255 });
    // After the index come three big-endian floats, such as 1.0f as 3F 80 00 00. Type 159 follows
    // as four bytes, then the 1, then -1 as four 0xFF bytes, then 255 as a single byte.
    Bytes addGolden{ 197, 0, 0, 0, 5, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0xBF, 0x80, 0, 0, 0, 0, 0, 159, 1, 0xFF, 0xFF, 0xFF, 0xFF, 255 };
    EXPECT_EQ(Written(add), addGolden);
    BitStream addIn(addGolden.data(), unsigned(addGolden.size()), false);
    AddEntityRecord back{};
    ASSERT_TRUE(ReadAddEntity(addIn, back));
    EXPECT_EQ(back.type, 159);
    EXPECT_EQ(back.groupValue, -1);

    BitStream army;
    WriteAddArmyHeader(army, 1);
    WriteAddArmyRecord(army, AddEntityRecord{ 5, 1.0f, 2.0f, -1.0f, 159, 1, -1, 255 });
    // The army record is the add-entity record without its leading id byte, placed after id 201
    // and a four-byte count.
    Bytes armyGolden = Concat({ { 201, 0, 0, 0, 1 }, Bytes(addGolden.begin() + 1, addGolden.end()) });
    EXPECT_EQ(Written(army), armyGolden);

    SeatRecord seat{ 10, 20, 2 };
    BitStream seats;
    WriteVehicleSeats(seats, &seat, 1);
    // The seat count is two big-endian bytes, and each seat is two 16-bit values and one byte.
    EXPECT_EQ(Written(seats), (Bytes{ 153, 0, 1, 0, 10, 0, 20, 2 }));
    BitStream none;
    WriteVehicleSeats(none, nullptr, 0);
    EXPECT_EQ(Written(none), (Bytes{ 153, 0, 0 }));
    Bytes tooMany{ 153, 0x04, 0x01 };   // 1025 seats
    BitStream tooManyIn(tooMany.data(), 3, false);
    SeatRecord room[4];
    int count = -1;
    // A count of 0x0401 must be refused even though no seat bytes follow, and the room here holds
    // only 4 seats.
    EXPECT_FALSE(ReadVehicleSeats(tooManyIn, room, 4, count));
}

// The mode byte decides how long the record is. Modes 0 and 3 end after the three single-byte
// fields. Mode 1 adds a big-endian double and a bank byte. Mode 2 adds three 16-bit values, where
// 0xFFFF goes out as FF FF. Every golden must read back, and must be refused one byte short.
TEST(GameMessages, GameStateLengthFollowsTheMode)
{
    struct Row { uint8_t mode; Bytes golden; };
    const Row rows[] = {
        { 0, { 167, 0, 10, 30, 2 } },
        { 3, { 167, 3, 10, 30, 2 } },
        { 1, { 167, 1, 10, 30, 2, 0x40, 0xFD, 0x4C, 0, 0, 0, 0, 0, 0, 5 } },     // 120000.0, bank 5
        { 2, { 167, 2, 10, 30, 2, 0, 1, 0xFF, 0xFF, 0, 3 } },
    };
    for (const Row& row : rows)
    {
        GameStateMessage m{ row.mode, 10, 30, 2, 120000.0, 5, { 1, 0xFFFF, 3 } };
        BitStream s;
        WriteGameState(s, m);
        EXPECT_EQ(Written(s), row.golden) << int(row.mode);
        Bytes bytes = row.golden;
        BitStream in(bytes.data(), unsigned(bytes.size()), false);
        GameStateMessage back{};
        EXPECT_TRUE(ReadGameState(in, back));
        BitStream shortIn(bytes.data(), unsigned(bytes.size() - 1), false);
        EXPECT_FALSE(ReadGameState(shortIn, back));
    }
}

namespace
{
    // The body reader does not work out the physics kind itself. The caller picks it from the type
    // read in the key, as this helper does for types 159 and 175.
    int PhysicsOfType(int type) { return type == 159 ? kPhysicsTypeSoldier : (type == 175 ? kPhysicsTypeVehicle : 1); }
}

// The header is id 170 and a two-byte count. The soldier's body ends with weaponRow 10 and
// secondAngle -10 as 0xF6. The tank's body holds health 500 as 01 F4, three positions, a 16-byte
// rotation whose last float is 1.0f, and 24 zero bytes of velocity.
TEST(GameMessages, EntityUpdateWithASoldierAndAVehicle)
{
    EntityUpdateRecord soldier{};
    soldier.index = 5; soldier.type = 159; soldier.changeMask = 0x01; soldier.team = 0; soldier.health = 100;
    soldier.position[0] = 1.0f; soldier.position[1] = 2.0f; soldier.position[2] = 3.0f;
    soldier.heading = 90.0f; soldier.animationValue1 = 255; soldier.animationValue2 = 0;
    soldier.animationId1 = 3; soldier.animationId2 = 4; soldier.weaponRow = 10; soldier.secondAngle = -10;
    EntityUpdateRecord tank{};
    tank.index = 12; tank.type = 175; tank.changeMask = 0x10; tank.team = 1; tank.health = 500;
    tank.position[0] = tank.position[1] = tank.position[2] = 1.0f;
    tank.rotation[3] = 1.0f; tank.vehicleFlag = true; tank.vehicleValue1 = 255; tank.vehicleValue2 = -100;

    BitStream s;
    WriteEntityUpdateHeader(s, 2);
    WriteEntityUpdateRecord(s, soldier, kPhysicsTypeSoldier);
    WriteEntityUpdateRecord(s, tank, kPhysicsTypeVehicle);

    Bytes golden = Concat({
        { 170, 0, 2 },
        { 0, 5, 0, 159, 0x01, 0, 0, 100, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0,
          0x42, 0xB4, 0, 0, 255, 0, 3, 4, 10, 0xF6 },
        { 0, 12, 0, 175, 0x10, 1, 0x01, 0xF4, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0 },
        Bytes(24, 0),              // linear and angular velocity
        { 0xFF, 0xCE, 0x00 },      // flag bit 1, 0xFF, 0x9C, packed after one bit
    });
    // The flag bit leaves the stream off byte alignment. So 0xFF and 0x9C each move one bit, and
    // the last byte carries one real bit and seven zero padding bits.
    EXPECT_EQ(Written(s), golden);

    BitStream in(golden.data(), unsigned(golden.size()), false);
    int16_t count = 0;
    ASSERT_TRUE(ReadEntityUpdateCount(in, count));
    ASSERT_EQ(count, 2);
    EntityUpdateRecord a{}, b{};
    ASSERT_TRUE(ReadEntityUpdateKey(in, a));
    ASSERT_TRUE(ReadEntityUpdateBody(in, a, PhysicsOfType(a.type)));
    ASSERT_TRUE(ReadEntityUpdateKey(in, b));
    ASSERT_TRUE(ReadEntityUpdateBody(in, b, PhysicsOfType(b.type)));
    EXPECT_EQ(a.secondAngle, -10);
    EXPECT_EQ(b.vehicleValue2, -100);
    EXPECT_TRUE(b.vehicleFlag);
    // Both records have used up the stream, so a third key cannot be read.
    EXPECT_FALSE(ReadEntityUpdateKey(in, a));

    Bytes huge{ 170, 0x03, 0x97 };   // 919 records
    BitStream hugeIn(huge.data(), 3, false);
    // The count reader refuses this by itself, before any record is read.
    EXPECT_FALSE(ReadEntityUpdateCount(hugeIn, count));
}

// The soldier's body is byte-aligned. For example, animationValue1 0.5f is 3F 00 00 00,
// secondAngle -10 is 0xF6, and heading 90.0f is 42 B4 00 00.
TEST(GameMessages, EntityReferenceWithASoldierAndAVehicle)
{
    EntityReferenceRecord soldier{};
    soldier.index = 5;
    soldier.position[0] = 1.0f; soldier.position[1] = 2.0f; soldier.position[2] = 3.0f;
    soldier.animationId1 = 1; soldier.animationId2 = 2; soldier.animationValue1 = 0.5f; soldier.secondAngle = -10;
    soldier.heading = 90.0f;
    EntityReferenceRecord car{};
    car.index = 12; car.driverInput = true; car.driverValue1 = 1.0f; car.driverValue2 = -0.5f; car.entityFlag = false;

    BitStream s;
    WriteEntityReferenceHeader(s, 2);
    WriteEntityReferenceRecord(s, soldier, kPhysicsTypeSoldier);
    WriteEntityReferenceRecord(s, car, kPhysicsTypeVehicle);
    // The car record starts with the driverInput bit, so both floats are shifted by one bit: 1.0f
    // becomes 9F C0 00 00. With the final entityFlag bit that makes 66 bits, which round up to
    // nine bytes after the index.
    Bytes golden{ 185, 0, 2,
                  0, 5, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0, 1, 2, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xF6, 0x42, 0xB4, 0, 0,
                  0, 12, 0x9F, 0xC0, 0, 0, 0x5F, 0x80, 0, 0, 0x00 };
    EXPECT_EQ(Written(s), golden);

    BitStream in(golden.data(), unsigned(golden.size()), false);
    uint16_t count = 0, index = 0;
    ASSERT_TRUE(ReadEntityReferenceCount(in, count));
    EntityReferenceRecord a{}, b{};
    ASSERT_TRUE(ReadEntityReferenceIndex(in, index));
    // Here the caller passes the physics kind in directly; nothing in the record's bytes chooses
    // it.
    ASSERT_TRUE(ReadEntityReferenceBody(in, a, kPhysicsTypeSoldier));
    ASSERT_TRUE(ReadEntityReferenceIndex(in, index));
    ASSERT_TRUE(ReadEntityReferenceBody(in, b, kPhysicsTypeVehicle));
    EXPECT_EQ(index, 12);
    EXPECT_FLOAT_EQ(b.driverValue2, -0.5f);
    EXPECT_TRUE(b.driverInput);

    Bytes huge{ 185, 0xEA, 0x60 };   // 60000 records
    BitStream hugeIn(huge.data(), 3, false);
    // A count of 60000 must be refused by the count reader itself.
    EXPECT_FALSE(ReadEntityReferenceCount(hugeIn, count));
}

TEST(GameMessages, SnapshotCarriesOneBitPerSharedSlot)
{
    AddEntityRecord at7{ 7, 1.0f, 2.0f, -1.0f, 159, 1, -1, 255 };
    BitStream s;
    WriteSnapshotHeader(s);
    for (int slot = 0; slot < kWireSharedSlots; ++slot)
        WriteSnapshotSlot(s, slot == 7 ? &at7 : nullptr);
    // The presence bits for slots 0 to 7 fill the byte after id 196, and only slot 7's bit is set,
    // giving 0x01. The record then starts byte-aligned at its first float, with no index; its
    // position in the slot order stands for the index.
    Bytes golden = Concat({ { 196, 0x01, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0xBF, 0x80, 0, 0, 0, 0, 0, 159, 1, 0xFF, 0xFF, 0xFF, 0xFF, 255 },
                            Bytes(114, 0) });
    EXPECT_EQ(Written(s), golden);

    BitStream in(golden.data(), unsigned(golden.size()), false);
    // The id byte must be skipped before the slot bits are read.
    ASSERT_TRUE(SkipMessageId(in, MSG_ENTITY_SNAPSHOT));
    int present = 0;
    for (int slot = 0; slot < 1024; ++slot)
    {
        AddEntityRecord r{};
        bool truncated = false;
        if (ReadSnapshotSlot(in, r, truncated))
        {
            EXPECT_EQ(slot, 7);
            ++present;
        }
        EXPECT_FALSE(truncated);
    }
    EXPECT_EQ(present, 1);
}

TEST(GameMessages, PlayerRecordsRefuseABadOwnSlotAndCutLongNames)
{
    PlayerRecordsMessage m{};
    m.matchState = 3; m.victoryScore = 100; m.serverValue = 0; m.ownSlot = 2;
    BitStream s;
    WritePlayerRecords(s, m);
    // After id 144 come matchState, victoryScore as four big-endian bytes, serverValue and
    // ownSlot. Then there is one presence bit per slot, so 64 empty slots take 8 zero bytes.
    EXPECT_EQ(Written(s), Concat({ { 144, 3, 0, 0, 0, 100, 0, 2 }, Bytes(8, 0) }));

    // Slot 0 present with a name of 40 bytes, written by hand as a hostile
    // server would: the client keeps 31 of them and reads on.
    BitStream hostile;
    hostile.Write(uint8_t(144)); hostile.Write(uint8_t(3)); hostile.Write(int32_t(100));
    hostile.Write(uint8_t(0)); hostile.Write(int8_t(0));
    hostile.Write(true);
    hostile.Write(1.0f); hostile.Write(2.0f); hostile.Write(3.0f); hostile.Write(uint8_t(60));
    // The name length is 40, and all 40 bytes must be consumed to keep the fields after it
    // aligned. The steamId of 9 and money of 2500 read back below show that alignment held.
    hostile.Write(int8_t(40));
    hostile.Write(std::string(40, 'N').c_str(), 40);
    hostile.Write(int16_t(1)); hostile.Write(int16_t(2)); hostile.Write(int32_t(3)); hostile.Write(uint16_t(50));
    hostile.Write(false); hostile.Write(uint8_t(0)); hostile.Write(uint8_t(0)); hostile.Write(int16_t(-1));
    hostile.Write(int16_t(4)); hostile.Write(int32_t(2500)); hostile.Write(int32_t(0)); hostile.Write(uint64_t(9));
    for (int slot = 1; slot < 64; ++slot)
        hostile.Write(false);
    PlayerRecordsMessage back{};
    ASSERT_TRUE(ReadPlayerRecords(hostile, back));
    EXPECT_EQ(strlen(back.slots[0].name), 31u);
    EXPECT_EQ(back.slots[0].steamId, 9u);
    EXPECT_EQ(back.slots[0].money, 2500);

    // The value 64 is one past the last of the 64 slots, and -1 is negative; the reader must
    // refuse both as ownSlot.
    for (int8_t slot : { int8_t(64), int8_t(-1) })
    {
        Bytes bytes = Concat({ { 144, 3, 0, 0, 0, 100, 0, uint8_t(slot) }, Bytes(8, 0) });
        BitStream in(bytes.data(), unsigned(bytes.size()), false);
        EXPECT_FALSE(ReadPlayerRecords(in, back)) << int(slot);
    }
}

TEST(GameMessages, RequestTimersDropWhatComesTooSoon)
{
    CRequestTimers timers;
    EXPECT_TRUE(timers.TrySend(MSG_PICK_UP_REQUEST, 1000.0));
    // Pick-up and drop share one timer. A second request 100 ms after the first is refused, and
    // one 250 ms after it is accepted.
    EXPECT_FALSE(timers.TrySend(MSG_DROP_ITEM_REQUEST, 1100.0));   // shared with 163
    EXPECT_TRUE(timers.TrySend(MSG_DROP_ITEM_REQUEST, 1250.0));
    EXPECT_TRUE(timers.TrySend(MSG_CONTROL_REQUEST, 0.0));
    // Control and release share a timer. Release is refused at 999 ms after a control request at 0
    // and accepted at 1000.
    EXPECT_FALSE(timers.TrySend(MSG_RELEASE_CONTROL, 999.0));      // shared with 202
    EXPECT_TRUE(timers.TrySend(MSG_RELEASE_CONTROL, 1000.0));
    EXPECT_TRUE(timers.TrySend(MSG_BUY_REQUEST, 0.0));
    EXPECT_FALSE(timers.TrySend(MSG_BUY_REQUEST, 499.0));
    EXPECT_TRUE(timers.TrySend(MSG_CHAT, 0.0));
    EXPECT_TRUE(timers.TrySend(MSG_CHAT, 0.0));                    // no limit

    // The interval is held between 16.666667 ms and 250 ms. With 5 raised to the lower bound, a
    // send at 16.0 is refused and one at 16.7 is accepted.
    EXPECT_FLOAT_EQ(CRequestTimers::ClampEntityReferenceInterval(5.0f), 16.666667f);
    EXPECT_FLOAT_EQ(CRequestTimers::ClampEntityReferenceInterval(1000.0f), 250.0f);
    EXPECT_TRUE(timers.TrySendEntityReference(0.0, 5.0f));
    EXPECT_FALSE(timers.TrySendEntityReference(16.0, 5.0f));
    EXPECT_TRUE(timers.TrySendEntityReference(16.7, 5.0f));
}

// Entity updates use unreliable sequenced delivery on channel 15, and view positions use medium
// priority on channel 11. Id 137 has no entry, which is why the fixed-record test uses it as the
// wrong id.
TEST(GameMessages, TransportFollowsTheCatalogue)
{
    MessageTransport t{};
    ASSERT_TRUE(GetMessageTransport(MSG_ENTITY_UPDATE, t));
    EXPECT_EQ(t.reliability, UNRELIABLE_SEQUENCED);
    EXPECT_EQ(t.channel, 15);
    ASSERT_TRUE(GetMessageTransport(MSG_VIEW_POSITION, t));
    EXPECT_EQ(t.priority, MEDIUM_PRIORITY);
    EXPECT_EQ(t.channel, 11);
    EXPECT_FALSE(GetMessageTransport(137, t));
}
