#include "support/sysfs_tree.h"

#include <cstdio>
#include <cstring>

namespace ambrel_test {
namespace {

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x\n", digits, value);
    return text;
}

}  // namespace

std::vector<uint8_t> EdidBytes(const char* manufacturer, uint16_t product) {
    std::vector<uint8_t> e(128, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(e.data(), header, 8);
    const unsigned packed = ((manufacturer[0] & 0x1Fu) << 10) | ((manufacturer[1] & 0x1Fu) << 5) |
                            (manufacturer[2] & 0x1Fu);
    e[8] = uint8_t(packed >> 8);
    e[9] = uint8_t(packed);
    e[10] = uint8_t(product);
    e[11] = uint8_t(product >> 8);
    e[12] = 0x01;  // serial number
    e[16] = 12;    // week
    e[17] = 30;    // year 2020
    e[18] = 1;     // EDID 1.4
    e[19] = 4;
    e[20] = 0xA5;  // digital, 8 bits, DisplayPort
    e[21] = 34;    // 34 x 19 cm
    e[22] = 19;
    e[23] = 120;   // gamma 2.2
    e[24] = 0x0A;  // RGB, preferred timing native
    // Chromaticity (sRGB-like, 10-bit fractions packed as EDID does).
    const uint8_t chroma[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    std::memcpy(&e[25], chroma, sizeof chroma);
    // Detailed timing: 148.5 MHz, 1920x1080.
    const uint8_t timing[18] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                                0x2C, 0x45, 0x00, 0x54, 0xBD, 0x10, 0x00, 0x00, 0x1E};
    std::memcpy(&e[54], timing, sizeof timing);
    // Monitor name descriptor.
    const uint8_t name[18] = {0x00, 0x00, 0x00, 0xFC, 0x00, 'P', 'a', 'n', 'e',
                              'l', '\n', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(&e[72], name, sizeof name);
    e[90] = e[108] = 0x00;
    e[93] = 0x10;  // two dummy descriptors
    e[111] = 0x10;
    uint8_t sum = 0;
    for (int i = 0; i < 127; ++i) sum = uint8_t(sum + e[i]);
    e[127] = uint8_t(0x100 - sum);
    return e;
}

void SysfsTree::SetBiosVersion(const std::string& text) const {
    dir_.Write("class/dmi/id/bios_version", text + "\n");
}

void SysfsTree::RemoveBiosVersion() const { dir_.Remove("class/dmi/id/bios_version"); }

void SysfsTree::AddCard(int card, const PciIds& ids) const {
    const std::string device = "class/drm/card" + std::to_string(card) + "/device/";
    dir_.Write(device + "vendor", Hex(ids.vendor, 4));
    dir_.Write(device + "device", Hex(ids.device, 4));
    dir_.Write(device + "subsystem_vendor", Hex(ids.subsystemVendor, 4));
    dir_.Write(device + "subsystem_device", Hex(ids.subsystemDevice, 4));
    dir_.Write(device + "revision", Hex(ids.revision, 2));
}

void SysfsTree::AddCardWithoutPciIds(int card) const {
    dir_.Write("class/drm/card" + std::to_string(card) + "/device/uevent", "OF_NAME=gpu\n");
}

void SysfsTree::AddConnector(int card, const std::string& name, bool connected, bool enabled,
                             const std::vector<uint8_t>& edid) const {
    const std::string folder = "class/drm/card" + std::to_string(card) + "-" + name + "/";
    dir_.Write(folder + "status", connected ? "connected\n" : "disconnected\n");
    dir_.Write(folder + "enabled", enabled ? "enabled\n" : "disabled\n");
    if (!edid.empty()) dir_.Write(folder + "edid", edid);
}

}  // namespace ambrel_test
