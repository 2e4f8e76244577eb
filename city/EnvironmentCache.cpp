/*
 * Turns the generated city (buildings, pedestrian and vehicle nodes, traffic-light controllers,
 * special buildings) and the foliage markers into one headerless little-endian byte image, and
 * reads such an image back. Writer appends fields to a byte vector. Reader walks a byte span and
 * latches a failure flag rather than reading past the end, so a whole record can be parsed and
 * then checked once. Loading first requires the file size to equal the size its counts give. It
 * then parses the body and the markers into staging, checks every link and index, and only then
 * commits both to the global tables. Saving builds the whole image in memory before one write.
 */
#include "city/EnvironmentCache.h"

#include "city/BuildingMarkers.h"
#include "city/CityMarkers.h"
#include "city/RoadSystem.h"
#include "Common/ByteOrder.h"
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "terrain/GPUFoliage.h"

#include <cstring>
#include <utility>

namespace
{
    // The file always holds seven gang headquarters slots, whatever kGangHeadquarters is, so the
    // block keeps its fixed 560 bytes: 7 × 4 index + 7 × 64 transform + 7 × 12 position.
    const int kCacheGangSlots = 7;

    // Appends little-endian values.
    struct Writer
    {
        // The caller's vector; every call appends and nothing is cleared.
        std::vector<uint8_t>* out;

        void U8(uint8_t v) { out->push_back(v); }
        void Zero(size_t n) { out->insert(out->end(), n, 0); }
        void I32(int32_t v)
        {
            uint8_t b[4];
            PutI32(b, v);
            out->insert(out->end(), b, b + 4);
        }
        void F32(float v)
        {
            uint8_t b[4];
            PutFloat(b, v);
            out->insert(out->end(), b, b + 4);
        }
        // The double's bit pattern goes out low byte first, eight bytes, mirroring Reader::F64.
        // memcpy gets the bits without reading the double through an integer pointer.
        void F64(double v)
        {
            uint64_t bits = 0;
            memcpy(&bits, &v, sizeof bits);
            for (int i = 0; i < 8; ++i)
                out->push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        void Vec(const D3DXVECTOR3& v) { F32(v.x); F32(v.y); F32(v.z); }
        // Row by row, 16 floats or 64 bytes, in the same order Reader::Matrix reads them back.
        void Matrix(const D3DXMATRIX& m)
        {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    F32(m.m[r][c]);
        }
    };

    // Reads little-endian values; a read past the end sets `failed` and
    // gives 0.
    struct Reader
    {
        const uint8_t* data;
        size_t         size;
        size_t         at = 0;
        bool           failed = false;

        // Written as `size - at < n` rather than `at + n > size`, so a huge n cannot wrap; at
        // never passes size, so the subtraction cannot underflow. Once failed, every later Take
        // fails too.
        bool Take(size_t n)
        {
            if (failed || size - at < n)
                return failed = true, false;
            at += n;
            return true;
        }
        size_t Left() const { return size - at; }
        // Take has already advanced `at`, so the value starts at at - 1 here, at - 4 for I32 and
        // F32, and at - 8 for F64.
        uint8_t U8() { return Take(1) ? data[at - 1] : 0; }
        // A skip past the end latches failure like any other read.
        void    Skip(size_t n) { Take(n); }
        int32_t I32() { return Take(4) ? GetI32(data + at - 4) : 0; }
        float   F32() { return Take(4) ? GetFloat(data + at - 4) : 0.0f; }
        double  F64()
        {
            if (!Take(8))
                return 0.0;
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= static_cast<uint64_t>(data[at - 8 + i]) << (8 * i);
            double v;
            memcpy(&v, &bits, sizeof v);
            return v;
        }
        D3DXVECTOR3 Vec()
        {
            // Separate declarations fix the order x, y, z. Inside a single constructor call the
            // order in which the arguments are evaluated would be unspecified.
            const float x = F32(), y = F32(), z = F32();
            return D3DXVECTOR3(x, y, z);
        }
        D3DXMATRIX Matrix()
        {
            D3DXMATRIX m;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    m.m[r][c] = F32();
            return m;
        }
    };

    // ------------------------------------------------------------ records

    template <typename Node>
    void WriteNodeHead(Writer& w, const Node& n)
    {
        // The head both node kinds share: eight 4-byte fields, 32 bytes.
        w.F32(n.x); w.F32(n.y); w.F32(n.z);
        w.I32(n.spare); w.I32(n.forwardNode); w.I32(n.backwardNode);
        w.F32(n.heading); w.I32(n.index);
    }

    template <typename Node>
    void ReadNodeHead(Reader& r, Node* n)
    {
        n->x = r.F32(); n->y = r.F32(); n->z = r.F32();
        n->spare = r.I32(); n->forwardNode = r.I32(); n->backwardNode = r.I32();
        n->heading = r.F32(); n->index = r.I32();
    }

    void WriteHumanNode(Writer& w, const HumanNode& n)
    {
        WriteNodeHead(w, n);
        // 32-byte head + active byte + 3 zero bytes of padding + two cell ints = 44 bytes,
        // kHumanNodeRecordBytes.
        w.U8(n.active); w.Zero(3);
        w.I32(n.cellX); w.I32(n.cellZ);
    }

    void ReadHumanNode(Reader& r, HumanNode* n)
    {
        ReadNodeHead(r, n);
        n->active = r.U8(); r.Skip(3);
        n->cellX = r.I32(); n->cellZ = r.I32();
    }

    void WriteVehicleNode(Writer& w, const VehicleNode& n)
    {
        WriteNodeHead(w, n);
        // 32-byte head + side + active + lane + 2 padding bytes + two cell ints = 48 bytes,
        // kVehicleNodeRecordBytes.
        w.I32(n.side); w.U8(n.active); w.U8(n.lane); w.Zero(2);
        w.I32(n.cellX); w.I32(n.cellZ);
    }

    void ReadVehicleNode(Reader& r, VehicleNode* n)
    {
        ReadNodeHead(r, n);
        n->side = r.I32(); n->active = r.U8(); n->lane = r.U8(); r.Skip(2);
        n->cellX = r.I32(); n->cellZ = r.I32();
    }

    void WriteLight(Writer& w, const TrafficLight& l)
    {
        // Every element of lamps is written whatever lampCount says, so a light's record size
        // never depends on its count.
        w.I32(l.state); w.Vec(l.position); w.I32(l.lampCount);
        for (const D3DXVECTOR3& lamp : l.lamps)
            w.Vec(lamp);
        w.Matrix(l.stopZoneTransform); w.Vec(l.stopZoneHalfExtents);
        // The unused bytes are written as zeros, not copied from memory.
        w.Zero(sizeof l.unused);
    }

    void ReadLight(Reader& r, TrafficLight* l)
    {
        l->state = r.I32(); l->position = r.Vec(); l->lampCount = r.I32();
        for (D3DXVECTOR3& lamp : l->lamps)
            lamp = r.Vec();
        l->stopZoneTransform = r.Matrix(); l->stopZoneHalfExtents = r.Vec();
        // Zeroed in memory while the file's bytes are skipped, so whatever the file holds there
        // never reaches the city.
        memset(l->unused, 0, sizeof l->unused);
        r.Skip(sizeof l->unused);
    }

    void WriteController(Writer& w, const TrafficLightController& c)
    {
        // The two 4-byte zero runs are padding in the record layout. Every element of lights is
        // written whatever lightCount says.
        w.I32(c.intersectionIndex); w.Zero(4); w.F64(c.phaseStartTime); w.I32(c.lightCount);
        for (const TrafficLight& l : c.lights)
            WriteLight(w, l);
        w.Zero(4);
    }

    void ReadController(Reader& r, TrafficLightController* c)
    {
        // Mirrors WriteController field for field; the padding is skipped, not stored.
        c->intersectionIndex = r.I32(); r.Skip(4); c->phaseStartTime = r.F64(); c->lightCount = r.I32();
        for (TrafficLight& l : c->lights)
            ReadLight(r, &l);
        r.Skip(4);
    }

    void WriteBuilding(Writer& w, const ProceduralBuilding& b)
    {
        // The buildings module turns a building into its fixed-size record, which is appended
        // whole.
        uint8_t record[kProceduralBuildingRecordBytes];
        WriteProceduralBuildingRecord(b, record);
        w.out->insert(w.out->end(), record, record + sizeof record);
    }

    // ------------------------------------------------------------ checks

    bool Refuse(const char* name, const char* what, long long value)
    {
        // Always returns false, so a check can end with `return Refuse(...)`. The log names the
        // file, the fault and one number: an index, a count or an offset.
        g_Console.Printf("CityCache::[Environment cache '%s' refused: %s (%lld)]", name, what, value);
        return false;
    }

    // -1 means "no link"; anything else must index a list of count items. With 10 nodes, -1 and
    // 0..9 pass, while 10 and -2 are refused.
    bool LinkInRange(int32_t link, size_t count)
    {
        return link == -1 || (link >= 0 && static_cast<size_t>(link) < count);
    }

    template <typename Node>
    bool CheckNodes(const std::vector<Node>& nodes, const char* name, const char* kind)
    {
        // Stops at the first node with either link outside its list and logs that node's position.
        for (size_t i = 0; i < nodes.size(); ++i)
            if (!LinkInRange(nodes[i].forwardNode, nodes.size()) || !LinkInRange(nodes[i].backwardNode, nodes.size()))
                return Refuse(name, kind, static_cast<long long>(i));
        return true;
    }

    bool CheckControllers(const std::vector<TrafficLightController>& controllers, const char* name)
    {
        // Controllers point into the road plan currently in memory, so this check depends on
        // g_RoadIntersections at load time, not on anything in the file.
        const size_t intersections = g_RoadIntersections.size();
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            const TrafficLightController& c = controllers[i];
            if (c.lightCount < 0 || c.lightCount > kUsedTrafficLights)
                return Refuse(name, "a controller's light count is out of range", c.lightCount);
            if (!LinkInRange(c.intersectionIndex, intersections))
                return Refuse(name, "a controller names no intersection", c.intersectionIndex);
            // Every light in the array is checked, not only the first lightCount, because every
            // one was read from the file.
            for (const TrafficLight& l : c.lights)
                if (l.lampCount < 0 || l.lampCount > kMaxTrafficLamps)
                    return Refuse(name, "a light's lamp count is out of range", l.lampCount);
        }
        return true;
    }

    bool CheckSpecials(const SpecialBuildings& s, size_t buildings, const char* name)
    {
        // Eleven stored indices: bank, second special building, gas station, seven gang
        // headquarters, vigilante headquarters. Each must be -1 or a position in the building list
        // being loaded.
        const int32_t indices[] = { s.bankIndex, s.swishIndex, s.gasStationIndex, s.gangHqIndex[0], s.gangHqIndex[1],
                                    s.gangHqIndex[2], s.gangHqIndex[3], s.gangHqIndex[4], s.gangHqIndex[5],
                                    s.gangHqIndex[6], s.vigilanteHqIndex };
        for (int32_t index : indices)
            if (!LinkInRange(index, buildings))
                return Refuse(name, "a special building names no building", index);
        return true;
    }

    // The count of a list, checked against the bytes left and the limit.
    bool ReadCount(Reader& r, size_t recordBytes, uint32_t limit, const char* name, const char* what, uint32_t* count)
    {
        *count = static_cast<uint32_t>(r.I32());
        // A failed read gives 0, so the failure flag is what tells a missing count from a real
        // count of zero.
        if (r.failed)
            return Refuse(name, "the file ends before a count", static_cast<long long>(r.at));
        // The product is taken in 64 bits so a large count times a record size cannot wrap. For
        // example, 1000 vehicle nodes need 48000 bytes left or the list is refused. A negative
        // int32 becomes a huge unsigned count and fails the limit.
        if (*count > limit || static_cast<uint64_t>(*count) * recordBytes > r.Left())
            return Refuse(name, what, *count);
        return true;
    }

    void WriteSpecial(Writer& w, int32_t index, const D3DXMATRIX& transform, const D3DXVECTOR3& position)
    {
        w.I32(index); w.Matrix(transform); w.Vec(position);
    }

    void ReadSpecial(Reader& r, int32_t* index, D3DXMATRIX* transform, D3DXVECTOR3* position)
    {
        *index = r.I32(); *transform = r.Matrix(); *position = r.Vec();
    }

    void WriteSpecials(Writer& w, const SpecialBuildings& s)
    {
        WriteSpecial(w, s.bankIndex, s.bankTransform, s.bankPosition);
        WriteSpecial(w, s.swishIndex, s.swishTransform, s.swishPosition);
        WriteSpecial(w, s.gasStationIndex, s.gasStationTransform, s.gasStationPosition);
        for (int i = 0; i < kCacheGangSlots; ++i)
            w.I32(s.gangHqIndex[i]);
        // Slots from kGangHeadquarters up have no stored transform, so an identity matrix fills
        // them and the block stays its full size.
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        for (int i = 0; i < kCacheGangSlots; ++i)
            w.Matrix(i < kGangHeadquarters ? s.gangHqTransforms[i] : identity);
        for (int i = 0; i < kCacheGangSlots; ++i)
            w.Vec(s.gangHqPositions[i]);
        WriteSpecial(w, s.vigilanteHqIndex, s.vigilanteHqTransform, s.vigilanteHqPosition);
    }

    void ReadSpecials(Reader& r, SpecialBuildings* s)
    {
        ReadSpecial(r, &s->bankIndex, &s->bankTransform, &s->bankPosition);
        ReadSpecial(r, &s->swishIndex, &s->swishTransform, &s->swishPosition);
        ReadSpecial(r, &s->gasStationIndex, &s->gasStationTransform, &s->gasStationPosition);
        for (int i = 0; i < kCacheGangSlots; ++i)
            s->gangHqIndex[i] = r.I32();
        for (int i = 0; i < kCacheGangSlots; ++i)
        {
            // Every slot's transform is read to keep the reader in step, but only those below
            // kGangHeadquarters are kept.
            const D3DXMATRIX m = r.Matrix();
            if (i < kGangHeadquarters)
                s->gangHqTransforms[i] = m;
        }
        for (int i = 0; i < kCacheGangSlots; ++i)
            s->gangHqPositions[i] = r.Vec();
        ReadSpecial(r, &s->vigilanteHqIndex, &s->vigilanteHqTransform, &s->vigilanteHqPosition);
    }

    bool ReadLists(Reader& r, const char* name, EnvironmentCacheBody* b)
    {
        uint32_t count = 0;
        // ReadCount has already made sure count × kProceduralBuildingRecordBytes bytes remain, so
        // each building record can be parsed straight from data + at.
        if (!ReadCount(r, kProceduralBuildingRecordBytes, kMaxCachedBuildings, name, "too many buildings", &count))
            return false;
        b->buildings.resize(count);
        for (ProceduralBuilding& building : b->buildings)
        {
            // The buildings module checks the record itself; the position moves on only after it
            // accepts the record.
            if (!ReadProceduralBuildingRecord(r.data + r.at, &building))
                return Refuse(name, "a building record is refused", static_cast<long long>(r.at));
            r.Skip(kProceduralBuildingRecordBytes);
        }
        if (!ReadCount(r, kHumanNodeRecordBytes, kMaxCachedNodes, name, "too many pedestrian nodes", &count))
            return false;
        b->humanNodes.resize(count);
        // Node and controller reads are not checked field by field: the byte budget from ReadCount
        // keeps them inside the data.
        for (HumanNode& n : b->humanNodes)
            ReadHumanNode(r, &n);
        if (!ReadCount(r, kVehicleNodeRecordBytes, kMaxCachedNodes, name, "too many vehicle nodes", &count))
            return false;
        b->vehicleNodes.resize(count);
        for (VehicleNode& n : b->vehicleNodes)
            ReadVehicleNode(r, &n);
        if (!ReadCount(r, kControllerRecordBytes, kMaxCachedControllers, name, "too many controllers", &count))
            return false;
        b->controllers.resize(count);
        for (TrafficLightController& c : b->controllers)
            ReadController(r, &c);
        return true;
    }
}

// The field order here must match ReadLists followed by ReadSpecials exactly. Counts are taken
// from the live vector sizes.
void WriteEnvironmentCache(std::vector<uint8_t>* out)
{
    Writer w{ out };
    w.I32(static_cast<int32_t>(g_ProceduralBuildings.size()));
    for (const ProceduralBuilding& b : g_ProceduralBuildings)
        WriteBuilding(w, b);
    w.I32(static_cast<int32_t>(g_HumanNodes.size()));
    for (const HumanNode& n : g_HumanNodes)
        WriteHumanNode(w, n);
    w.I32(static_cast<int32_t>(g_VehicleNodes.size()));
    for (const VehicleNode& n : g_VehicleNodes)
        WriteVehicleNode(w, n);
    w.I32(static_cast<int32_t>(g_TrafficLightControllers.size()));
    for (const TrafficLightController& c : g_TrafficLightControllers)
        WriteController(w, c);
    WriteSpecials(w, g_SpecialBuildings);
}

bool ReadEnvironmentCache(const uint8_t* data, size_t size, const char* name, EnvironmentCacheBody* staged,
                          size_t* consumed)
{
    // Parses into a local body, so nothing reaches `staged` until every check has passed.
    Reader r{ data, size };
    EnvironmentCacheBody body;
    if (!ReadLists(r, name, &body))
        return false;
    // The specials have no count, so a short file shows up only in the latched failure flag
    // afterwards.
    ReadSpecials(r, &body.specials);
    if (r.failed)
        return Refuse(name, "the file ends inside the special buildings", static_cast<long long>(size));
    // Links are checked only after parsing, because a node may link to one later in its list. The
    // special buildings are checked against the building count just read, not the city's current
    // one.
    if (!CheckNodes(body.humanNodes, name, "a pedestrian node links outside its list") ||
        !CheckNodes(body.vehicleNodes, name, "a vehicle node links outside its list") ||
        !CheckControllers(body.controllers, name) || !CheckSpecials(body.specials, body.buildings.size(), name))
        return false;
    *staged = std::move(body);
    *consumed = r.at;
    return true;
}

void CommitEnvironmentCache(EnvironmentCacheBody&& staged)
{
    // Each global is replaced wholesale; staged is left holding moved-from vectors.
    g_ProceduralBuildings = std::move(staged.buildings);
    g_HumanNodes = std::move(staged.humanNodes);
    g_VehicleNodes = std::move(staged.vehicleNodes);
    g_TrafficLightControllers = std::move(staged.controllers);
    g_SpecialBuildings = staged.specials;
}

// ------------------------------------------------------------ the file

namespace
{
    // Created before each save so the write has a folder.
    const char kCacheFolder[] = "data\\cache";

    // One list's record size, count limit and refusal text, used by the size walk.
    struct CountWalk
    {
        uint64_t bytes;
        uint32_t limit;
        const char* what;
    };

    // The size the file must have by its counts, or 0 (logged) when a count
    // cannot be read or lies beyond its table.
    uint64_t ExpectedFileSize(const uint8_t* data, size_t size, const char* name)
    {
        // The marker list comes last; its count sits after the special-building block, not right
        // after the controllers.
        const CountWalk lists[] = {
            { kProceduralBuildingRecordBytes, kMaxCachedBuildings, "too many buildings" },
            { kHumanNodeRecordBytes, kMaxCachedNodes, "too many pedestrian nodes" },
            { kVehicleNodeRecordBytes, kMaxCachedNodes, "too many vehicle nodes" },
            { kControllerRecordBytes, kMaxCachedControllers, "too many controllers" },
            { kCityMarkerRecordBytes, kMaxCachedFoliageMarkers, "too many foliage markers" },
        };
        // 896 minus the four list counts leaves 880 bytes of special buildings, which are jumped
        // over before the marker count is read.
        const uint64_t specials = kEnvironmentCacheFixedBytes - 4 * 4;
        uint64_t at = 0;
        for (size_t i = 0; i < sizeof(lists) / sizeof(lists[0]); ++i)
        {
            // With no buildings, nodes, controllers or markers, the counts sit at 0, 4, 8 and 12,
            // the specials run from 16 to 896 and the marker count sits at 896, giving 900 bytes.
            if (i + 1 == sizeof(lists) / sizeof(lists[0]))
                at += specials;
            if (at + 4 > size)
            {
                Refuse(name, "the file ends before a count", static_cast<long long>(size));
                return 0;
            }
            const uint32_t count = GetU32(data + at);
            if (count > lists[i].limit)
            {
                Refuse(name, lists[i].what, count);
                return 0;
            }
            // Counts are capped by their limits, so at stays far from overflow; for example,
            // 1048576 vehicle nodes add 50331648 bytes.
            at += 4 + lists[i].bytes * count;
        }
        return at;
    }

    // The markers after the body, checked into staging.
    bool ReadMarkers(const uint8_t* data, uint32_t count, const char* name, std::vector<FoliageMarker>* staged)
    {
        // Each record is checked with its index for the log. The first bad one stops the read, and
        // the partly filled staging is then never committed.
        staged->resize(count);
        for (uint32_t i = 0; i < count; ++i)
            if (!ReadCityMarkerRecord(data + kCityMarkerRecordBytes * i, static_cast<int>(i), name, &(*staged)[i]))
                return false;
        return true;
    }

    void CommitMarkers(const std::vector<FoliageMarker>& staged)
    {
        // The old markers are cleared before the copy, and the count is set last.
        ClearFoliageMarkers();
        if (!staged.empty())
            memcpy(g_FoliageMarkers, staged.data(), sizeof(FoliageMarker) * staged.size());
        g_FoliageMarkerCount = static_cast<int32_t>(staged.size());
    }

    uint64_t LargestFile()
    {
        // The biggest file any allowed set of counts can describe; it is passed to ReadDataFile as
        // the size cap.
        return kEnvironmentCacheFixedBytes + kCachedEnvironmentMarkerCountBytes +
               static_cast<uint64_t>(kProceduralBuildingRecordBytes) * kMaxCachedBuildings +
               static_cast<uint64_t>(kHumanNodeRecordBytes + kVehicleNodeRecordBytes) * kMaxCachedNodes +
               static_cast<uint64_t>(kControllerRecordBytes) * kMaxCachedControllers +
               static_cast<uint64_t>(kCityMarkerRecordBytes) * kMaxCachedFoliageMarkers;
    }
}

void WriteCachedEnvironment(std::vector<uint8_t>* out)
{
    WriteEnvironmentCache(out);
    // The written count is clamped to 0..kMaxFoliageMarkers, so a bad count cannot send the loop
    // outside g_FoliageMarkers.
    const int32_t count = g_FoliageMarkerCount < 0 ? 0
                          : g_FoliageMarkerCount > kMaxFoliageMarkers ? kMaxFoliageMarkers
                                                                      : g_FoliageMarkerCount;
    AppendU32(out, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
        AppendCityMarkerRecord(g_FoliageMarkers[i], out);
}

bool ReadCachedEnvironment(const uint8_t* data, size_t size, const char* name)
{
    // The size check runs first. Once the file is exactly as long as its counts say, the later
    // reads at computed offsets stay inside the data.
    const uint64_t expected = ExpectedFileSize(data, size, name);
    if (expected == 0)
        return false;
    if (expected != size)
        return Refuse(name, "the file's size is not the size its counts give", static_cast<long long>(size));
    EnvironmentCacheBody body;
    size_t consumed = 0;
    if (!ReadEnvironmentCache(data, size, name, &body, &consumed))
        return false;
    // ReadEnvironmentCache read the same four counts, so consumed lands on the marker count the
    // size walk already checked.
    const uint32_t count = GetU32(data + consumed);
    std::vector<FoliageMarker> markers;
    if (!ReadMarkers(data + consumed + kCachedEnvironmentMarkerCountBytes, count, name, &markers))
        return false;
    // The body is committed before the markers, but only after both staged reads have succeeded,
    // so a refused file changes nothing.
    CommitEnvironmentCache(std::move(body));
    CommitMarkers(markers);
    return true;
}

void SaveCachedEnvironment()
{
    std::vector<uint8_t> bytes;
    WriteCachedEnvironment(&bytes);
    // The folder is created first; either failure gives the same log line.
    if (!sys::CreateDirectories(kCacheFolder) ||
        WriteWholeDataFile(kCachedEnvironmentPath, bytes.data(), bytes.size()) != DATA_FILE_WRITTEN)
    {
        g_Console.Printf("Save environment failed!");
        return;
    }
    g_Console.Printf("...SUCCESS environment '%s' saved!", kCachedEnvironmentPath);
}

void LoadCachedEnvironment(const char* path)
{
    if (path == nullptr)
        return;
    std::vector<uint8_t> bytes;
    // ReadCachedEnvironment has already logged the reason for a refusal; this adds the general
    // failure line.
    if (ReadDataFile(path, LargestFile(), &bytes) != DATA_FILE_OK || !ReadCachedEnvironment(bytes.data(), bytes.size(), path))
    {
        g_Console.Printf("Load environment failed!");
        return;
    }
    g_Console.Printf("...SUCCESS environment '%s' loaded!", path);
}
