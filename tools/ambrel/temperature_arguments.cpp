#include "temperature_arguments.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "colorimetry/calibration_resample.h"
#include "colorimetry/kelvin_white.h"
#include "command_line.h"

namespace ambrel_tool {

int ParseKelvin(const std::string& text) {
    std::string number = text;
    if (!number.empty() && (number.back() == 'K' || number.back() == 'k')) number.pop_back();
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (number.empty() || end == nullptr || *end != '\0' || !std::isfinite(value) ||
        std::isspace(static_cast<unsigned char>(number[0]))) {
        throw UsageError("temperature '" + text + "' is not a number of kelvin (1667 to 25000 K)");
    }
    if (!(value >= ambrel::kKelvinWhiteLowest && value <= ambrel::kKelvinWhiteHighest)) {
        throw UsageError("temperature '" + text + "' lies outside 1667 to 25000 K");
    }
    return static_cast<int>(std::lround(value));
}

double ParseBrightness(const std::string& text) {
    const double value = ParseNumber(text, "brightness");
    if (!(value >= ambrel::kLowestBrightness && value <= 1.0)) {
        throw UsageError("brightness '" + text + "' lies outside 0.1 to 1");
    }
    return value;
}

}  // namespace ambrel_tool
