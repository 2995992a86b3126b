#include "support/other_class_profiles.h"

#include <utility>

namespace ambrel_test {

IccBytes OtherMakersDisplayProfile(bool maker) {
    MakerProfileOptions o;
    o.white = {0.97, 1.0, 0.92};
    IccProfileLayout layout = MakerProfileLayout(o);
    if (!maker) {
        layout.manufacturer = Sig("EIZO");
        layout.creator = Sig("lcms");
    }
    return WriteIcc(layout);
}

IccBytes PrinterProfile() {
    IccProfileLayout layout = MakerProfileLayout();
    layout.deviceClass = Sig("prtr");
    layout.manufacturer = Sig("EPSO");
    layout.creator = Sig("lcms");
    return WriteIcc(layout);
}

IccBytes NamedColourProfile() {
    // Vendor flags, count, device coordinates, prefix and suffix (32 bytes
    // each), then each colour's root name, PCS and device values.
    IccBytes body;
    PutBe32(body, 0);
    PutBe32(body, 2);
    PutBe32(body, 3);
    body.resize(body.size() + 64, 0);
    for (const char* name : {"Banana", "Blueberry"}) {
        IccBytes root(32, 0);
        for (size_t i = 0; name[i] != '\0'; ++i) root[i] = static_cast<uint8_t>(name[i]);
        body.insert(body.end(), root.begin(), root.end());
        for (int k = 0; k < 6; ++k) PutBe16(body, static_cast<uint16_t>(0x4000 + 0x1000 * k));
    }
    IccProfileLayout layout;
    layout.deviceClass = Sig("nmcl");
    layout.pcs = Sig("Lab ");
    layout.manufacturer = 0;
    layout.creator = Sig("lcms");
    const std::pair<const char*, IccBytes> tags[] = {{"desc", DescTag("Crayons")},
                                                     {"cprt", TextTag("No copyright")},
                                                     {"wtpt", XyzTag(0.9642, 1.0, 0.8249)},
                                                     {"ncl2", RawTag("ncl2", body)}};
    for (const auto& t : tags) {
        IccTagEntry entry;
        entry.signature = Sig(t.first);
        entry.data = t.second;
        layout.tags.push_back(entry);
    }
    return WriteIcc(layout);
}

}  // namespace ambrel_test
