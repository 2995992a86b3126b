#include "screen/output_choice.h"

#include <cstring>
#include <set>

#include "screen/crtc_sharing.h"

namespace ambrel_tool {

bool SameCharacterisation(const OutputCharacterisation& a, const OutputCharacterisation& b) {
    const auto same = [](const XYZ& p, const XYZ& q) { return p.X == q.X && p.Y == q.Y && p.Z == q.Z; };
    return same(a.red, b.red) && same(a.green, b.green) && same(a.blue, b.blue) && same(a.white, b.white) &&
           std::memcmp(&a.calibration, &b.calibration, sizeof a.calibration) == 0;
}

std::vector<ChosenOutput> ChooseOutputs(const Screen& screen, const OutputRequest& request,
                                        SelectionEntries entries) {
    const std::set<std::string> wanted(request.names.begin(), request.names.end());
    // Every lit output characterised once, chosen or not: a CRTC it shares
    // with a chosen one may take its characterisation.
    std::vector<OutputCharacterisation> characterised;
    std::vector<CrtcSharer> sharers;
    for (size_t i = 0; i < screen.outputs.size(); ++i) {
        characterised.push_back(CharacteriseOutput(screen, i, request.profiles, request.kept));
        CrtcSharer s;
        s.crtc = screen.outputs[i].crtc;
        s.primary = screen.outputs[i].primary;
        s.chosen = wanted.empty() || wanted.count(screen.outputs[i].name) != 0;
        s.characterisation = static_cast<int>(i);
        for (size_t j = 0; j < i; ++j) {
            if (SameCharacterisation(characterised[j], characterised[i])) {
                s.characterisation = static_cast<int>(j);
                break;
            }
        }
        sharers.push_back(s);
    }
    const std::vector<CrtcEntry> crtcs = OneEntryPerCrtc(sharers);
    const auto make = [&](size_t index, const CrtcEntry& entry) {
        ChosenOutput chosen;
        chosen.index = index;
        chosen.output = screen.outputs[index];
        chosen.characterisation = characterised[index];
        if (chosen.characterisation.source == ProfileSource::kOutputProperty) {
            chosen.profileBytes = chosen.output.iccProfile;
        } else if (chosen.characterisation.source == ProfileSource::kRootWindow) {
            chosen.profileBytes = screen.rootProfile;
        }
        chosen.crtcCharacterisedBy = screen.outputs[entry.output].name;
        chosen.characterisationsDiffer = entry.characterisationsDiffer;
        for (size_t j = 0; j < screen.outputs.size(); ++j) {
            if (j != index && screen.outputs[j].crtc == chosen.output.crtc) {
                chosen.sharesCrtcWith.push_back(screen.outputs[j].name);
            }
        }
        return chosen;
    };
    std::vector<ChosenOutput> out;
    if (entries == SelectionEntries::kEachCrtc) {
        for (const CrtcEntry& e : crtcs) out.push_back(make(e.output, e));
        return out;
    }
    for (size_t i = 0; i < screen.outputs.size(); ++i) {
        if (!sharers[i].chosen) continue;
        for (const CrtcEntry& e : crtcs) {
            if (screen.outputs[e.output].crtc == screen.outputs[i].crtc) out.push_back(make(i, e));
        }
    }
    return out;
}

}  // namespace ambrel_tool
