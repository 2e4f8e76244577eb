// A model file is outside input: any bytes must be read or refused without
// reading outside the data, at every read depth; whatever is read must
// write back and read again.
#include "models/MS3DReader.h"
#include "models/MS3DWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MS3DReadDepth kDepths[] = { MS3DReadDepth::Basic, MS3DReadDepth::Extended, MS3DReadDepth::All };
    for (MS3DReadDepth depth : kDepths)
    {
        MS3DFileData file;
        if (!CMS3DReader::ReadMemory(data, size, "fuzz.ms3d", depth, &file))
            continue;
        std::vector<uint8_t> again;
        CMS3DWriter::WriteMemory(file, &again);
        MS3DFileData reread;
        if (!CMS3DReader::ReadMemory(again.data(), again.size(), "again.ms3d", depth, &reread) ||
            reread.vertices.size() != file.vertices.size() || reread.joints.size() != file.joints.size())
            __builtin_trap();
    }
    return 0;
}
