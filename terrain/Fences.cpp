/*
 * Holds the shared fence model pointer, which starts null.
 */
#include "terrain/Fences.h"

CMS3DXModel* g_FenceModel = nullptr;
