// Composing this machine's profile base name; the folder probe beside it.
#pragma once

#include "profile/profile_file_probe.h"
#include "profile/text_buffers.h"

namespace ambrel {

// Writes BIOS_VENDOR_LLHHPPPP into a kTextBufferSize buffer and returns 0, or
// returns -1 (buffer empty) when the BIOS text or the panel is missing, so the
// folder search finds nothing. Exceptions of the BIOS query propagate.
int ComposeProfileBaseName(char* baseName);

}  // namespace ambrel
