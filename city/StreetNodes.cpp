#include "city/StreetNodes.h"

