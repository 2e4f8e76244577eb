// The world both ends of the game protocol run over in the network tests: the
// harness's, without physics or city, with the rules' description list, and
// the three description files whose digests a join carries. The entity file
// holds the text the test gives; the vehicle and mod files are empty lists.
#pragma once

#include "tests/support/WorldHarness.h"

#include <memory>

std::unique_ptr<CWorldHarness> MakeNetTestWorld(const char* entityDescriptions);   // null when not ready
