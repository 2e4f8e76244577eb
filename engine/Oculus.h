// engine/Oculus.h
//
// Headset support: detection, tracking and per-eye rendering when a headset
// is present; nothing otherwise.
#pragma once

void ShutdownOculus();
