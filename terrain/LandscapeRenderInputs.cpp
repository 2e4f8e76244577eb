/*
 * Defines the one shared record, holding its member defaults until filled.
 */
#include "terrain/LandscapeRenderInputs.h"

LandscapeRenderInputs g_LandscapeRenderInputs;
