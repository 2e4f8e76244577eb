// The imposter system's view of the entity table and its way to draw one
// entity model into the current atlas cell.
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDrawing.h"
#include "entities/EntityDrawingShared.h"
#include "entities/EntityTable.h"
#include "render/ImposterSystem.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/Robot.h"

namespace
{
    // An empty or out-of-range slot returns false and leaves out untouched. Otherwise the entity's
    // current state is copied field by field, so the imposter system only ever sees this snapshot
    // and never the entity itself.
    bool GetImposterEntity(int32_t slot, ImposterEntity* out)
    {
        CBaseEntity* e = slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
        if (!e)
            return false;
        out->position = e->m_vPosition;
        out->size = e->m_Size;
        out->cameraDistance = e->GetRootFloatProperty();
        out->type = e->m_Type;
        out->physicsType = e->GetPhysicsType();
        out->cell = e->m_VisibilityCell;
        out->rootInView = e->GetRootFlag();
        out->pastModelReach = e->GetRoot()->m_bBeyondDrawDistance;
        // No entity asks for a picture every frame in this game.
        out->refreshEveryFrame = false;
        out->controlled = e == g_pControlledEntity;
        out->hasSecondModel = HasModel(e->m_Type, 1);
        return true;
    }

    // An empty or out-of-range slot draws nothing. The picture is lit from the sun: the current
    // entity-pass scene is read, and its sun direction is negated to give the light direction. The
    // variant picks the model's level of detail, and the translation offsets the model within the
    // atlas cell.
    void RenderImposterPicture(int32_t slot, int32_t variant, const D3DXVECTOR3& translation)
    {
        CBaseEntity* e = slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
        if (!e)
            return;
        EntityPassScene scene;
        ReadEntityPassScene(&scene);
        RenderToTextureRecord record{};
        record.m_pTarget = nullptr;
        record.m_ModelType = e->m_Type;
        record.m_Lod = variant;
        record.m_vTranslation = translation;
        record.m_vLightDirection = -scene.sunDirection;
        record.m_EntitySlot = slot;
        record.m_ShadowSource = -1;
        g_Engine.RenderEntityToTexture(record);
    }

    // True while either the GUI shows a menu screen or the main-menu visualisation value is
    // non-zero.
    bool IsMainMenuScene() { return g_Engine.m_GUI.menuScreen || g_MainMenuVisualization != 0; }
}

constexpr ImposterServices kGameImposterServices = { &GetImposterEntity, &RenderImposterPicture, &IsMainMenuScene };
// The constexpr table is copied into a constinit global, so the services are set at constant
// initialisation, before any dynamic initialiser could call through them.
constinit ImposterServices g_ImposterServices = kGameImposterServices;
