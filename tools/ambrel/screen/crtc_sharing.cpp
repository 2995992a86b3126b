#include "screen/crtc_sharing.h"

namespace ambrel_tool {

std::vector<CrtcEntry> OneEntryPerCrtc(const std::vector<CrtcSharer>& outputs) {
    std::vector<CrtcEntry> entries;
    std::vector<uint64_t> seen;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i].chosen) continue;
        const uint64_t crtc = outputs[i].crtc;
        bool known = false;
        for (const uint64_t s : seen) known = known || s == crtc;
        if (known) continue;
        seen.push_back(crtc);
        CrtcEntry entry;
        entry.output = i;
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[j].crtc == crtc && outputs[j].chosen && outputs[j].primary) entry.output = j;
        }
        for (size_t j = 0; j < outputs.size(); ++j) {
            if (outputs[j].crtc != crtc || j == entry.output) continue;
            entry.sharing.push_back(j);
            if (outputs[j].characterisation != outputs[entry.output].characterisation) {
                entry.characterisationsDiffer = true;
            }
        }
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace ambrel_tool
