#include "editor/EditorSprites.h"

#include "engine/CallJournal.h"

void RenderEditorEntityModels(CBaseEntity* /*entity*/, int /*modelFlags*/, bool /*sceneVariant*/,
                              bool /*shadedVariant*/, D3DXVECTOR3 /*colour*/, D3DXVECTOR3 /*scale*/)
{
    RecordCall("RenderEditorEntityModels");
}
