// CPackage::LoadModel lives with the models it fills: the archive itself
// knows nothing of the model reader.
#include "engine/EngineLog.h"
#include "engine/Package.h"
#include "models/VX_Model.h"
#include "platform/system/Paths.h"

#include <cstdint>
#include <vector>

namespace
{
    bool LoadModelFromBytes(const char* name, const std::vector<uint8_t>& bytes, CModel* model)
    {
        return model->LoadMS3DMemory(bytes.data(), bytes.size(), name);
    }
}

// A model that fails to load is left empty (and still evaluated, as every
// loaded model is), so that no half-read model is drawn.
bool CPackage::LoadModel(const char* name, CModel* model)
{
    bool loaded = false;
    if (sys::FileExists(name))
    {
        WriteLogLine("CPackage::[Loading model '%s'...]", name);
        loaded = model->LoadMS3DFile(name);
    }
    else if (FindEntry(name) >= 0)
    {
        WriteLogLine("CPackage::[Unpacking model '%s'...]", name);
        std::vector<uint8_t> bytes;
        loaded = LoadFileBytes(name, &bytes, nullptr) && LoadModelFromBytes(name, bytes, model);
    }
    else
    {
        WriteLogLine("CPackage::[ERROR - model '%s' not found in package, or on hard drive]", name);
    }
    if (!loaded)
    {
        model->Destroy();
        model->Init();
    }
    model->AdvanceAnimation();
    return loaded;
}
