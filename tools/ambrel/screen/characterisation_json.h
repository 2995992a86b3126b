// The "profile" and "white" objects of an output's JSON entry, and what set
// solved for it, the same for an X output and a Windows monitor; each names
// its sources its own way.
#pragma once

#include <string>

#include "cli/json_writer.h"
#include "screen/output_characterisation.h"
#include "screen/output_ramp.h"

namespace ambrel_tool {

// path empty: "path": null.
void WriteCharacterisationJson(JsonWriter& json, const OutputCharacterisation& c, const std::string& source,
                               const std::string& refusedSource, const std::string& path);

// set's "target" object, "gains" and "coolerThanOutput" of one output.
void WriteRampTargetJson(JsonWriter& json, const OutputRamp& r);

}  // namespace ambrel_tool
