// The BIOS version, read over WMI.
#pragma once

namespace ambrel {

// Writes SMBIOSBIOSVersion, cut before its first '.', into a kBiosTextSize
// buffer. Returns 0 when a string value was taken, -1 when none was (the
// query found nothing, or the value has more than 127 characters); then the
// text is not to be used. Throws ComError when COM, the locator, the
// connection or the proxy blanket fails, after releasing what it holds and
// leaving COM.
int QueryBiosVersion(char* text);

}  // namespace ambrel
