#include "compositor/mutter_display_config.h"

#include <map>

#include "compositor/bus_call.h"

namespace ambrel_platform {
namespace {

constexpr char kService[] = "org.gnome.Mutter.DisplayConfig";
constexpr char kPath[] = "/org/gnome/Mutter/DisplayConfig";
constexpr char kInterface[] = "org.gnome.Mutter.DisplayConfig";
// A configuration that changes between GetResources and GetCurrentState is
// read again; one that never holds still is a failure.
constexpr int kListingAttempts = 3;

struct ResourceOutput {
    std::string name;
    int32_t crtc = -1;  // an index into the CRTC list, -1 for none
};

struct Resources {
    uint32_t serial = 0;
    uint32_t crtcCount = 0;
    std::vector<ResourceOutput> outputs;
};

// GetResources: (serial, CRTCs, outputs, modes, max width, max height). A CRTC
// is (id, X id, x, y, width, height, mode, transform, transforms, properties);
// an output (id, X id, CRTC index or -1, CRTCs, name, modes, clones,
// properties). The CRTC index is the id GetCrtcGamma takes. An sd-bus
// error (a negative errno) when the reply has other types.
int ReadResources(sd_bus_message* m, Resources* resources) {
    int r = sd_bus_message_read(m, "u", &resources->serial);
    if (r < 0) return r;
    r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(uxiiiiiuaua{sv})");
    while (r > 0) {
        r = sd_bus_message_skip(m, "(uxiiiiiuaua{sv})");
        if (r > 0) ++resources->crtcCount;
    }
    if (r >= 0) r = sd_bus_message_exit_container(m);
    if (r >= 0) r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(uxiausauaua{sv})");
    while (r > 0) {
        r = sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "uxiausauaua{sv}");
        if (r <= 0) break;
        uint32_t id = 0;
        int64_t xid = 0;
        ResourceOutput output;
        const char* name = nullptr;
        r = sd_bus_message_read(m, "uxi", &id, &xid, &output.crtc);
        if (r >= 0) r = sd_bus_message_skip(m, "au");
        if (r >= 0) r = sd_bus_message_read(m, "s", &name);
        if (r >= 0) r = sd_bus_message_skip(m, "auaua{sv}");
        if (r >= 0) r = sd_bus_message_exit_container(m);
        if (r < 0) return r;
        output.name = name;
        resources->outputs.push_back(std::move(output));
        r = 1;
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

// A monitor as GetCurrentState names it.
struct MonitorSpec {
    std::string vendor, product, serial;
    bool primary = false;
};

int ReadSpec(sd_bus_message* m, std::string* connector, MonitorSpec* spec) {
    const char* names[4] = {};
    const int r = sd_bus_message_read(m, "(ssss)", &names[0], &names[1], &names[2], &names[3]);
    if (r <= 0) return r;
    *connector = names[0];
    spec->vendor = names[1];
    spec->product = names[2];
    spec->serial = names[3];
    return r;
}

// GetCurrentState: (serial, monitors, logical monitors, properties). A
// monitor is ((connector, vendor, product, serial), modes, properties); a
// logical monitor (x, y, scale, transform, primary, monitors' specs,
// properties).
int ReadCurrentState(sd_bus_message* m, uint32_t* serial,
                     std::map<std::string, MonitorSpec>* specs) {
    int r = sd_bus_message_read(m, "u", serial);
    if (r >= 0) r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "((ssss)a(siiddada{sv})a{sv})");
    while (r > 0) {
        r = sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "(ssss)a(siiddada{sv})a{sv}");
        if (r <= 0) break;
        std::string connector;
        MonitorSpec spec;
        r = ReadSpec(m, &connector, &spec);
        if (r >= 0) r = sd_bus_message_skip(m, "a(siiddada{sv})a{sv}");
        if (r >= 0) r = sd_bus_message_exit_container(m);
        if (r < 0) return r;
        (*specs)[connector] = spec;
        r = 1;
    }
    if (r >= 0) r = sd_bus_message_exit_container(m);
    if (r >= 0) r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(iiduba(ssss)a{sv})");
    while (r > 0) {
        r = sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "iiduba(ssss)a{sv}");
        if (r <= 0) break;
        int32_t x = 0, y = 0;
        double scale = 0;
        uint32_t transform = 0;
        int primary = 0;
        r = sd_bus_message_read(m, "iidub", &x, &y, &scale, &transform, &primary);
        if (r >= 0) r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "(ssss)");
        while (r > 0) {
            std::string connector;
            MonitorSpec shown;
            r = ReadSpec(m, &connector, &shown);
            if (r > 0 && primary != 0) (*specs)[connector].primary = true;
        }
        if (r >= 0) r = sd_bus_message_exit_container(m);
        if (r >= 0) r = sd_bus_message_skip(m, "a{sv}");
        if (r >= 0) r = sd_bus_message_exit_container(m);
        if (r < 0) return r;
        r = 1;
    }
    if (r >= 0) r = sd_bus_message_exit_container(m);
    return r;
}

// An output on a CRTC that mutter does not list would have GetCrtcGamma
// touch another CRTC, or none.
bool CheckCrtcIndices(const Resources& resources, std::string* why) {
    for (const ResourceOutput& output : resources.outputs) {
        if (output.crtc >= 0 && static_cast<uint32_t>(output.crtc) >= resources.crtcCount) {
            *why = "mutter puts " + output.name + " on CRTC " + std::to_string(output.crtc) +
                   " of the " + std::to_string(resources.crtcCount) + " it lists";
            return false;
        }
    }
    return true;
}

// GetResources, read and checked as every caller needs it.
bool GetResources(sd_bus* bus, Resources* resources, std::string* why) {
    BusError error;
    BusMessage reply;
    int r = sd_bus_call_method(bus, kService, kPath, kInterface, "GetResources", &error.e, &reply.m, "");
    if (r >= 0) r = ReadResources(reply.m, resources);
    if (r < 0) {
        *why = "mutter does not give its outputs (" + DescribeBusFailure(error, r) + ")";
        return false;
    }
    return CheckCrtcIndices(*resources, why);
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

bool MutterDisplayConfig::ListMonitors(std::vector<MutterMonitor>* monitors, std::string* why) {
    return List(true, monitors, why);
}

bool MutterDisplayConfig::ListMonitorNames(std::vector<MutterMonitor>* monitors,
                                           std::string* why) {
    return List(false, monitors, why);
}

bool MutterDisplayConfig::List(bool withGamma, std::vector<MutterMonitor>* monitors,
                               std::string* why) {
    for (int attempt = 0; attempt < kListingAttempts; ++attempt) {
        Resources resources;
        if (!GetResources(bus_, &resources, why)) return false;

        BusError stateError;
        BusMessage state;
        uint32_t stateSerial = 0;
        std::map<std::string, MonitorSpec> specs;
        int r = sd_bus_call_method(bus_, kService, kPath, kInterface, "GetCurrentState", &stateError.e,
                               &state.m, "");
        if (r >= 0) r = ReadCurrentState(state.m, &stateSerial, &specs);
        if (r < 0) {
            *why = "mutter does not give its monitors (" + DescribeBusFailure(stateError, r) + ")";
            return false;
        }
        if (stateSerial != resources.serial) continue;  // reconfigured meanwhile

        std::vector<MutterMonitor> found;
        for (const ResourceOutput& output : resources.outputs) {
            if (output.crtc < 0) continue;
            MutterMonitor monitor;
            monitor.connector = output.name;
            monitor.crtc = static_cast<uint32_t>(output.crtc);
            monitor.configSerial = resources.serial;
            const auto spec = specs.find(output.name);
            if (spec != specs.end()) {
                monitor.vendor = spec->second.vendor;
                monitor.product = spec->second.product;
                monitor.serial = spec->second.serial;
                monitor.primary = spec->second.primary;
            }
            std::vector<uint16_t> planes[3];
            if (withGamma && ReadGamma(monitor.configSerial, monitor.crtc, monitor.connector, planes,
                          &monitor.gammaProblem)) {
                monitor.gammaSize = static_cast<int>(planes[0].size());
            }
            found.push_back(std::move(monitor));
        }
        *monitors = std::move(found);
        return true;
    }
    *why = "mutter's display configuration kept changing while its monitors were read";
    return false;
}

bool MutterDisplayConfig::FindCrtc(const std::string& output, uint32_t* serial, uint32_t* crtc,
                                   std::string* why) {
    Resources resources;
    if (!GetResources(bus_, &resources, why)) return false;
    for (const ResourceOutput& candidate : resources.outputs) {
        if (candidate.name != output || candidate.crtc < 0) continue;
        *serial = resources.serial;
        *crtc = static_cast<uint32_t>(candidate.crtc);
        return true;
    }
    *why = "mutter drives no CRTC for " + output;
    return false;
}

bool MutterDisplayConfig::ReadGamma(uint32_t serial, uint32_t crtc, const std::string& output,
                                    std::vector<uint16_t> (&planes)[3], std::string* why) {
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

bool MutterDisplayConfig::CrtcGamma(const std::string& output,
                                    std::vector<uint16_t> (&planes)[3], std::string* why) {
    uint32_t serial = 0, crtc = 0;
    return FindCrtc(output, &serial, &crtc, why) && ReadGamma(serial, crtc, output, planes, why);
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
