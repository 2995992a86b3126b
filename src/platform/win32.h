// The one seam between the library and the operating system: the subset of
// Win32, COM, OLE Automation and WMI that the library calls, under their
// Windows names. A Windows build takes them from the real headers; elsewhere
// our own layer in posix/ stands in for them.
#pragma once

#if defined(_WIN32)
#  include <windows.h>
#  include <objbase.h>
#  include <oleauto.h>
#  include <wbemidl.h>
#  include <share.h>
#  include <stdio.h>
// The display enumeration's record as Windows lays it out (our own layer's
// is wider: its WCHAR has 32 bits).
static_assert(sizeof(DISPLAY_DEVICEW) == 840, "DISPLAY_DEVICEW is 840 bytes");
#else
#  include "platform/posix/win_types.h"
#  include "platform/posix/com_api.h"
#  include "platform/posix/file_api.h"
#  include "platform/posix/display_api.h"
#  include "platform/posix/oleaut_api.h"
#  include "platform/posix/wbem_api.h"
#endif
