#include "screen/characterisation_json.h"

namespace ambrel_tool {

void WriteCharacterisationJson(JsonWriter& json, const OutputCharacterisation& c, const std::string& source,
                               const std::string& refusedSource, const std::string& path) {
    json.BeginObject("profile");
    json.String("source", source);
    if (path.empty()) {
        json.Null("path");
    } else {
        json.String("path", path);
    }
    json.Bool("vcgt", c.hasVcgt);
    if (c.refusal.empty()) {
        json.Null("refused");
    } else {
        json.BeginObject("refused");
        json.String("source", refusedSource);
        json.String("origin", c.refusedOrigin);
        json.String("reason", c.refusal);
        json.EndObject();
    }
    json.EndObject();
    json.BeginObject("white");
    json.Number("x", c.whiteXy.x);
    json.Number("y", c.whiteXy.y);
    json.Integer("cct", c.whiteKelvin);
    json.EndObject();
}

void WriteRampTargetJson(JsonWriter& json, const OutputRamp& r) {
    json.BeginObject("target");
    json.Integer("requestedKelvin", r.requestedKelvin);
    json.Integer("kelvin", r.kelvin);
    json.Number("x", r.target.x);
    json.Number("y", r.target.y);
    json.Bool("movedIntoTriangle", r.movedIntoTriangle);
    json.Bool("outputWhite", r.panelWhite);
    json.EndObject();
    json.Gains("gains", r.gains);
    json.Bool("coolerThanOutput", r.coolerThanOutput);
}

}  // namespace ambrel_tool
