#include "screen/kept_profiles.h"

#include "screen/colord_state.h"

namespace ambrel_tool {
namespace {

ProfileSource SourceNamed(const std::string& name) {
    for (ProfileSource s : {ProfileSource::kOption, ProfileSource::kOutputProperty,
                            ProfileSource::kRootWindow}) {
        if (name == ProfileSourceName(s)) return s;
    }
    return ProfileSource::kDefaults;
}

}  // namespace

std::vector<KeptProfile> LoadKeptProfiles(const Screen& screen) {
    std::vector<KeptProfile> kept;
    for (const ScreenOutput& output : screen.outputs) {
        ColordRouteState state;
        std::string why;
        if (!LoadColordState(output.name, &state, &why)) continue;
        KeptProfile k;
        k.output = output.name;
        k.source = SourceNamed(state.source);
        k.file = state.sourceFile;
        if (k.source == ProfileSource::kDefaults || k.file.empty()) {
            k.source = ProfileSource::kDefaults;
            k.file.clear();
        } else if (!ReadProfileBytes(k.file, &k.bytes, &why)) {
            continue;
        }
        kept.push_back(k);
    }
    return kept;
}

}  // namespace ambrel_tool
