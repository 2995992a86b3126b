// A fake sysfs tree in a temporary folder: the DMI BIOS version, DRM cards
// with their PCI ids, and connectors with status, enabled state and EDID
// bytes, laid out as the kernel does under /sys/class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ambrel_test {

struct PciIds {
    uint16_t vendor = 0x5E1F;
    uint16_t device = 0x2B7C;
    uint16_t subsystemVendor = 0x3C4D;
    uint16_t subsystemDevice = 0x0A17;
    uint8_t revision = 0x02;
};

// A 128-byte EDID base block (version 1.4, one 1920x1080 timing, a monitor
// name) for the three-letter manufacturer and the product code, with a
// correct checksum.
std::vector<uint8_t> EdidBytes(const char* manufacturer, uint16_t product);

class SysfsTree {
public:
    const std::string& root() const { return dir_.path(); }

    // class/dmi/id/bios_version holds text plus the kernel's line end.
    void SetBiosVersion(const std::string& text) const;
    void RemoveBiosVersion() const;

    // class/drm/cardN with device/{vendor,device,subsystem_*,revision}.
    void AddCard(int card, const PciIds& ids = PciIds()) const;
    // class/drm/cardN whose device has no PCI ids (a platform device).
    void AddCardWithoutPciIds(int card) const;
    // class/drm/cardN-name with status, enabled and (unless empty) edid.
    void AddConnector(int card, const std::string& name, bool connected, bool enabled,
                      const std::vector<uint8_t>& edid) const;

    // Writes any file of the tree (e.g. a damaged attribute).
    void WriteFile(const std::string& relative, const std::string& text) const {
        dir_.Write(relative, text);
    }

private:
    TempFolder dir_;
};

}  // namespace ambrel_test
