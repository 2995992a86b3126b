// The panel's monitor ID and its adapter's vendor text, from the display
// enumeration.
#pragma once

namespace ambrel {

// The first active, non-mirroring monitor (adapters in order, then their
// monitors) is the panel: writes the 7 characters from character 8 of its
// DeviceID into monitorId and the 4 from character 8 of its adapter's
// DeviceID into vendorId (kDeviceIdTextSize bytes each, NUL-terminated) and
// returns 0. Returns -1 and writes nothing when there is no such monitor or
// when its IDs are too short to hold those characters.
int FindPanelDeviceIds(char* monitorId, char* vendorId);

}  // namespace ambrel
