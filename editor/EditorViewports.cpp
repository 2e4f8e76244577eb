#include "editor/EditorViewports.h"

#include "engine/CallJournal.h"

void ReleasePreviewTexture()
{
    RecordCall("ReleasePreviewTexture");
}
