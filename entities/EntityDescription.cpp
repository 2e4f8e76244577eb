#include "entities/EntityDescription.h"


EntityDescription::EntityDescription()
    : Identifier("_INVALID_"),
      Category("_INVALID_"),
      Description("_INVALID_"),
      ModelPath("_INVALID_"),
      Physics("_INVALID_"),
      MeshMender(true),
      SmoothNormals(true),
      TextureLODBias(1),
      CanBePortal(false),
      CanBeInstanced(false),
      RenderReflection(false),
      RenderRefraction(false),
      FloatsInWater(true),
      IsUsable(false),
      SelectableInEditor(true),
      ImpactSoundType(0),
      AmbientScaleValue(0.55f),
      SpecularScaleValue(31.0f),
      Index(-1),
      PhysicsType(0)
{
}
