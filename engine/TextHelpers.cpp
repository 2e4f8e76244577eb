/*
 * Small free helpers: path and file queries that accept only regular files, text builders that
 * each write into one static buffer, a bounded append sink for web transfers, thread pinning, and
 * word and number readers for typed lines. The file queries stat the resolved path before they
 * open it, so a folder never counts as a file. Every text function returns a pointer whose
 * contents last only until its next call.
 */
#include "engine/TextHelpers.h"
#include "platform/system/Paths.h"
#include "platform/system/Random.h"
#include "platform/system/RegularFile.h"

#include <sched.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    char s_FileName[kFileNameBufferLength];
    char s_Currency[kCurrencyBufferLength];
    char s_BodyPartName[kBodyPartNameLength];

    // Indexed by skeleton joint.
    const char* const kBodyPartNames[] = {
        "Pelvis", "Pelvis", "Chest", "Chest", "Chest", "Neck", "Head", "Head",
        "Left Arm", "Left Arm", "Left Arm", "Left Hand", "Right Arm", "Right Arm", "Right Arm", "Right Hand",
        "Left Leg", "Left Leg", "Left Foot", "Left Foot", "Left Foot", "Right Leg", "Right Leg",
        "Right Foot", "Right Foot", "Right Foot",
    };
    const int kNumBodyParts = sizeof(kBodyPartNames) / sizeof(kBodyPartNames[0]);

    // This table is indexed by joint like kBodyPartNames but is shorter; indices past its end read
    // zone 0.
    const int kBodyPartZones[] = { 0, 1, 2, 3, 4, 4, 5, 5, 6, 7, 8, 8, 8, 8, 9, 9, 9, 9 };
    const int kNumBodyPartZones = sizeof(kBodyPartZones) / sizeof(kBodyPartZones[0]);

    bool IsRegularFile(const char* path)
    {
        struct stat info;
        return stat(sys::ResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
}

const char* GetFileNameFromPath(const char* path)
{
    // A null path reads as empty and gives an empty name.
    if (!path)
        path = "";
    const char* name = path;
    for (const char* c = path; *c; ++c)
    {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    // Names longer than the buffer are cut to 259 characters.
    snprintf(s_FileName, sizeof(s_FileName), "%s", name);
    return s_FileName;
}

// A folder opens for reading on this system, so only regular files count.
bool FileExists(const char* path)
{
    // The stat check comes first; the open then confirms that the file can actually be read.
    if (!path || !IsRegularFile(path))
        return false;
    sys::RegularFile status;
    FILE* file = sys::OpenRegularFile(path, UINT64_MAX, &status);
    if (!file)
        return false;
    fclose(file);
    return true;
}

int32_t GetFileLength(const char* path)
{
    if (!path || !IsRegularFile(path))
        return 0;
    sys::RegularFile status;
    FILE* file = sys::OpenRegularFile(path, UINT64_MAX, &status);
    if (!file)
        return 0;
    long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : 0;
    fclose(file);
    // An empty file, a failed seek or a length past the int32 range all give 0, the same as a
    // missing file.
    return length > 0 && length <= INT32_MAX ? static_cast<int32_t>(length) : 0;
}

// The money text in one fixed style, whatever the system's locale: "$1,234"
// and "-$1,234", without cents.
const char* FormatCurrency(int32_t amount)
{
    memset(s_Currency, 0, sizeof(s_Currency));
    // The amount is widened before negation, so INT32_MIN (-2147483648) gets its positive
    // magnitude without overflow.
    long long magnitude = amount < 0 ? -static_cast<long long>(amount) : amount;
    char digits[24];
    int count = snprintf(digits, sizeof(digits), "%lld", magnitude);
    std::string text = amount < 0 ? "-$" : "$";
    for (int i = 0; i < count; ++i)
    {
        // A comma goes before each digit that has a multiple of three digits from it to the end.
        // For 1234567, count is 7 and the commas fall before i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (count - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    snprintf(s_Currency, sizeof(s_Currency), "%s", text.c_str());
    return s_Currency;
}

const char* GetBodyPartName(int index)
{
    // The name is copied into the static buffer even though the table texts are constant, so every
    // call returns the same pointer.
    const char* name = index >= 0 && index < kNumBodyParts ? kBodyPartNames[index] : "Unknown Body Part";
    snprintf(s_BodyPartName, sizeof(s_BodyPartName), "%s", name);
    return s_BodyPartName;
}

int GetBodyPartZone(int index)
{
    return index >= 0 && index < kNumBodyPartZones ? kBodyPartZones[index] : 0;
}

const char* GetVertexProcessingName(int mode)
{
    switch (mode)
    {
    case 1:
        return "Hardware Vertex Processing";
    case 2:
        return "Mixed Vertex Processing";
    case 3:
        return "Software Vertex Processing";
    default:
        return "Unknown Vertex Processing mode!";
    }
}

const char* YesNoText(uint8_t flag)
{
    return flag == 1 ? "YES" : "NO";
}

const char* OnOffText(uint8_t flag)
{
    return flag == 1 ? "ON" : "OFF";
}

char* NegateStringBytes(char* text)
{
    if (!text)
        return text;
    // No non-zero byte maps to zero, so the string keeps its length and terminator.
    for (unsigned char* c = reinterpret_cast<unsigned char*>(text); *c; ++c)
        *c = static_cast<unsigned char>(256 - *c);
    return text;
}

void* GrowBuffer(void* pointer, size_t newSize)
{
    return pointer ? realloc(pointer, newSize) : malloc(newSize);
}

// A failed or oversized append keeps what was received and returns 0, which
// makes the transfer fail instead of passing a cut page on as complete.
size_t AppendToMemoryBuffer(void* bytes, size_t size, size_t count, void* buffer)
{
    MemoryBuffer* memory = static_cast<MemoryBuffer*>(buffer);
    // Counts that would pass the limit are rejected before multiplying, so size x count cannot
    // wrap.
    if (!memory || (size != 0 && count > kMaxMemoryBufferLength / size))
        return 0;
    size_t length = size * count;
    if (memory->length + length > kMaxMemoryBufferLength)
        return 0;
    // One byte beyond the data holds the terminator. A failed realloc leaves the old block and its
    // length in place.
    char* grown = static_cast<char*>(GrowBuffer(memory->data, memory->length + length + 1));
    if (!grown)
        return 0;
    memory->data = grown;
    if (length > 0)
        memcpy(memory->data + memory->length, bytes, length);
    // The cast holds because the length stays within kMaxMemoryBufferLength (4 MiB).
    memory->length += static_cast<uint32_t>(length);
    memory->data[memory->length] = '\0';
    return length;
}

void PinThreadToFirstProcessor()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) != 0)
        return;
    // The lowest-numbered processor the thread is already allowed to run on is kept, which is not
    // necessarily processor 0. A failure of either call leaves the affinity as it was.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (!CPU_ISSET(cpu, &mask))
            continue;
        cpu_set_t first;
        CPU_ZERO(&first);
        CPU_SET(cpu, &first);
        sched_setaffinity(0, sizeof(first), &first);
        return;
    }
}

void TogglePairInList(int* count, uint16_t (*pairs)[2], uint16_t a, uint16_t b)
{
    for (int i = 0; i < *count; ++i)
    {
        // A pair matches in either order, so (3, 5) removes (5, 3).
        if ((pairs[i][0] == a && pairs[i][1] == b) || (pairs[i][0] == b && pairs[i][1] == a))
        {
            // The last pair fills the removed slot, so the list order is not kept.
            pairs[i][0] = pairs[*count - 1][0];
            pairs[i][1] = pairs[*count - 1][1];
            --*count;
            return;
        }
    }
    pairs[*count][0] = a;
    pairs[*count][1] = b;
    ++*count;
}

int PickRandomVariant(int kind)
{
    // Kind 0 gives one of the ten values 149 to 158, kinds 1 to 5 give small ranges, kinds 6 and 7
    // are fixed, and any other kind comes back unchanged.
    switch (kind)
    {
    case 0:
        return 149 + sys::rand() % 10;
    case 1:
        return 160 + sys::rand() % 2;
    case 2:
        return 162 + sys::rand() % 3;
    case 3:
        return 143 + sys::rand() % 3;
    case 4:
        return 140 + sys::rand() % 3;
    case 5:
        return 146 + sys::rand() % 3;
    case 6:
        return 139;
    case 7:
        return 159;
    default:
        return kind;
    }
}

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

const char* ReadWord(const char* text, char* out, size_t size)
{
    while (IsBlankChar(*text))
        ++text;
    size_t length = 0;
    for (; *text && !IsBlankChar(*text); ++text)
    {
        // Characters past size - 1 are still consumed, so the returned pointer always lies after
        // the whole word.
        if (length + 1 < size)
            out[length++] = *text;
    }
    out[length] = '\0';
    return text;
}

int32_t ParseClampedInt(const char* word)
{
    char* end = nullptr;
    long value = strtol(word, &end, 10);
    // With no digits read the result is 0; text after the number is ignored.
    if (end == word)
        return 0;
    // strtol saturates at the long range, and anything beyond int32 is clamped again here: where
    // long is 64 bits, 5000000000 gives 2147483647.
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value));
}
