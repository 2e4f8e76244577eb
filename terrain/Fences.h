// terrain/Fences.h
//
// The fence model (entity type 254) whose triangles the physics world and the
// navigation build lay along the fenced city lots. Its vertices are 80 bytes
// each with the position in the first three floats, taken three at a time as
// triangles. Null while the model is not loaded, and then no fence is built.
#pragma once

class CMS3DXModel;

extern CMS3DXModel* g_FenceModel;
