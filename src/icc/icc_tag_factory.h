// Which object holds a tag type, and the names reports give signatures.
#pragma once

#include <string>

#include "icc/icc_tag.h"
#include "icc/icc_types.h"

namespace ambrel {

// A new default-constructed tag for the type signature, owned by the caller:
// CIccTagVcgt for 'vcgt', CIccTagXYZ for 'XYZ ', CIccTagS15Fixed16 for 'sf32',
// CIccTagData for any other.
CIccTag* CreateTag(icSignature tagType);

// The report name of a tag signature ("vcgtTag"), or its characters quoted.
std::string GetTagSigName(icSignature tagSig);
// The name of a tag type signature ("icSigVcgtType"), or its characters quoted.
std::string GetTagTypeSigName(icSignature tagType);

// Tag types whose structure the reader checks; any other type is held as bytes
// and reported as unknown.
bool IsKnownTagType(icSignature tagType);

}  // namespace ambrel
