#include "terrain/VirtualTexture.h"
#include "engine/CallJournal.h"


void ReleaseVirtualTextureSystem()
{
    RecordCall("ReleaseVirtualTextureSystem");
}
