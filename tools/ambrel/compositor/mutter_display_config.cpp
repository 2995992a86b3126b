#include "compositor/mutter_display_config.h"

#include "compositor/bus_call.h"

namespace ambrel_platform {
namespace {

constexpr char kService[] = "org.gnome.Mutter.DisplayConfig";
constexpr char kPath[] = "/org/gnome/Mutter/DisplayConfig";
constexpr char kInterface[] = "org.gnome.Mutter.DisplayConfig";

// GetResources: (serial, CRTCs, outputs, modes, max width, max height). A CRTC
// is (id, X id, x, y, width, height, mode, transform, transforms, properties);
// an output (id, X id, CRTC index or -1, CRTCs, name, modes, clones,
// properties). The CRTC index is the id GetCrtcGamma takes.
int ReadCrtcOfOutput(sd_bus_message* m, const std::string& output, uint32_t* serial,
                     int32_t* crtc) {
    int r = sd_bus_message_read(m, "u", serial);
    if (r < 0) return r;
    r = sd_bus_message_skip(m, "a(uxiiiiiuaua{sv})");
    if (r < 0) return r;
    r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(uxiausauaua{sv})");
    while (r > 0) {
        r = sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "uxiausauaua{sv}");
        if (r <= 0) break;
        uint32_t id = 0;
        int64_t xid = 0;
        int32_t current = -1;
        const char* name = nullptr;
        r = sd_bus_message_read(m, "uxi", &id, &xid, &current);
        if (r >= 0) r = sd_bus_message_skip(m, "au");
        if (r >= 0) r = sd_bus_message_read(m, "s", &name);
        if (r >= 0) r = sd_bus_message_skip(m, "auaua{sv}");
        if (r >= 0) r = sd_bus_message_exit_container(m);
        if (r < 0) return r;
        if (output == name) *crtc = current;
        r = 1;
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

}  // namespace

MutterDisplayConfig::~MutterDisplayConfig() { sd_bus_flush_close_unref(bus_); }

bool MutterDisplayConfig::Connect(std::string* why) {
    if (bus_ == nullptr) {
        const int r = sd_bus_open_user(&bus_);
        if (r < 0) {
            bus_ = nullptr;
            BusError none;
            *why = "no session bus (" + DescribeBusFailure(none, r) + ")";
            return false;
        }
        sd_bus_set_method_call_timeout(bus_, kBusCallTimeoutUsec);
    }
    bool owned = false;
    if (!BusNameOwned(bus_, kService, &owned, why)) return false;
    if (!owned) {
        *why = "the session's compositor is not mutter (no " + std::string(kService) +
               " on the session bus)";
        return false;
    }
    return true;
}

bool MutterDisplayConfig::FindCrtc(const std::string& output, uint32_t* serial, uint32_t* crtc,
                                   std::string* why) {
    BusError error;
    BusMessage resources;
    int32_t index = -1;
    int r = sd_bus_call_method(bus_, kService, kPath, kInterface, "GetResources", &error.e,
                               &resources.m, "");
    if (r >= 0) r = ReadCrtcOfOutput(resources.m, output, serial, &index);
    if (r < 0) {
        *why = "mutter does not give its outputs (" + DescribeBusFailure(error, r) + ")";
        return false;
    }
    if (index < 0) {
        *why = "mutter drives no CRTC for " + output;
        return false;
    }
    *crtc = static_cast<uint32_t>(index);
    return true;
}

bool MutterDisplayConfig::CrtcGamma(const std::string& output,
                                    std::vector<uint16_t> (&planes)[3], std::string* why) {
    uint32_t serial = 0, crtc = 0;
    if (!FindCrtc(output, &serial, &crtc, why)) return false;
    BusError error;
    BusMessage reply;
    int r = sd_bus_call_method(bus_, kService, kPath, kInterface, "GetCrtcGamma", &error.e,
                               &reply.m, "uu", serial, crtc);
    std::vector<uint16_t> read[3];
    for (int p = 0; p < 3 && r >= 0; ++p) {
        const void* entries = nullptr;
        size_t bytes = 0;
        r = sd_bus_message_read_array(reply.m, SD_BUS_TYPE_UINT16, &entries, &bytes);
        if (r >= 0) {
            const uint16_t* first = static_cast<const uint16_t*>(entries);
            read[p].assign(first, first + bytes / sizeof(uint16_t));
        }
    }
    if (r < 0) {
        *why = "mutter does not give the gamma of " + output + " (" +
               DescribeBusFailure(error, r) + ")";
        return false;
    }
    if (read[0].empty() || read[0].size() != read[1].size() || read[0].size() != read[2].size()) {
        *why = "mutter gives planes of unequal or no size for " + output;
        return false;
    }
    for (int p = 0; p < 3; ++p) planes[p] = std::move(read[p]);
    return true;
}

bool MutterDisplayConfig::SetCrtcGamma(const std::string& output,
                                       const std::vector<uint16_t> (&planes)[3], std::string* why) {
    uint32_t serial = 0, crtc = 0;
    if (!FindCrtc(output, &serial, &crtc, why)) return false;
    BusError error;
    BusMessage call, reply;
    int r = sd_bus_message_new_method_call(bus_, &call.m, kService, kPath, kInterface,
                                           "SetCrtcGamma");
    if (r >= 0) r = sd_bus_message_append(call.m, "uu", serial, crtc);
    for (int p = 0; p < 3 && r >= 0; ++p) {
        r = sd_bus_message_append_array(call.m, SD_BUS_TYPE_UINT16, planes[p].data(),
                                        planes[p].size() * sizeof(uint16_t));
    }
    if (r >= 0) r = sd_bus_call(bus_, call.m, kBusCallTimeoutUsec, &error.e, &reply.m);
    if (r < 0) {
        *why = "mutter refuses the gamma of " + output + " (" + DescribeBusFailure(error, r) + ")";
        return false;
    }
    return true;
}

}  // namespace ambrel_platform
