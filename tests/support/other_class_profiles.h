// Profiles as people have them besides the maker's: another maker's display
// profile, a printer profile carrying every display tag, and a named colour
// profile as colord installs one (Crayons.icc: v2, class 'nmcl', 'ncl2').
#pragma once

#include "support/icc_writer.h"

namespace ambrel_test {

// A valid display profile of another maker (EIZO, lcms) with the maker
// profile's tags and 'vcgt'; white X 0.97 Y 1 Z 0.92 (x 0.97 / 2.89,
// y 1 / 2.89). With maker true the same profile as the maker writes it.
IccBytes OtherMakersDisplayProfile(bool maker = false);
// The maker profile's tags under a printer header ('prtr', EPSO).
IccBytes PrinterProfile();
// desc, cprt, wtpt and a namedColor2Type 'ncl2' with two colours.
IccBytes NamedColourProfile();

}  // namespace ambrel_test
