#include "editor/EditorDebugOverlay.h"

#include "engine/CallJournal.h"

void RenderEditorDebugOverlay(int /*viewIndex*/, int /*pass*/)
{
    RecordCall("RenderEditorDebugOverlay");
}
