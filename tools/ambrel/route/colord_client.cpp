#include "route/colord_client.h"

#include <fcntl.h>
#include <unistd.h>

#include "compositor/bus_call.h"

namespace ambrel_platform {
namespace {

constexpr char kService[] = "org.freedesktop.ColorManager";
constexpr char kManagerPath[] = "/org/freedesktop/ColorManager";
constexpr char kManager[] = "org.freedesktop.ColorManager";
constexpr char kDevice[] = "org.freedesktop.ColorManager.Device";
constexpr char kProfile[] = "org.freedesktop.ColorManager.Profile";
constexpr char kNotFound[] = "org.freedesktop.ColorManager.NotFound";
constexpr char kAlreadyAdded[] = "org.freedesktop.ColorManager.Device.ProfileAlreadyAdded";
constexpr char kNotOnDevice[] = "org.freedesktop.ColorManager.Device.ProfileDoesNotExist";

// colord's properties and metadata key of a display device named after its
// X output (as mutter and gnome-settings-daemon create them).
constexpr char kXrandrNameKey[] = "XRANDR_name";
constexpr char kXrandrIdPrefix[] = "xrandr-";

// One line for a failed call: colord gone is said as such, whatever was asked.
std::string Failure(const std::string& what, const BusError& error, int r) {
    if (error.Named(SD_BUS_ERROR_SERVICE_UNKNOWN) || error.Named(SD_BUS_ERROR_NAME_HAS_NO_OWNER) ||
        error.Named(SD_BUS_ERROR_NO_REPLY) || error.Named(SD_BUS_ERROR_DISCONNECTED)) {
        return "colord is not running on the system bus (" + DescribeBusFailure(error, r) + ")";
    }
    return what + " (" + DescribeBusFailure(error, r) + ")";
}

}  // namespace

ColordClient::~ColordClient() { sd_bus_flush_close_unref(bus_); }

bool ColordClient::Connect(std::string* why) {
    if (bus_ == nullptr) {
        const int r = sd_bus_open_system(&bus_);
        if (r < 0) {
            bus_ = nullptr;
            BusError none;
            *why = "no system bus (" + DescribeBusFailure(none, r) + ")";
            return false;
        }
        sd_bus_set_method_call_timeout(bus_, kBusCallTimeoutUsec);
    }
    BusError error;
    char* version = nullptr;
    const int r = sd_bus_get_property_string(bus_, kService, kManagerPath, kManager,
                                             "DaemonVersion", &error.e, &version);
    if (r < 0) {
        *why = Failure("colord does not answer on the system bus", error, r);
        return false;
    }
    version_ = version;
    free(version);
    return true;
}

ColordLookup ColordClient::FindObject(const char* method, const char* what,
                                      const std::string& key, const std::string* value,
                                      std::string* path, std::string* why) {
    BusError error;
    BusMessage reply;
    int r = value == nullptr
                ? sd_bus_call_method(bus_, kService, kManagerPath, kManager, method, &error.e,
                                     &reply.m, "s", key.c_str())
                : sd_bus_call_method(bus_, kService, kManagerPath, kManager, method, &error.e,
                                     &reply.m, "ss", key.c_str(), value->c_str());
    if (r < 0 && error.Named(kNotFound)) return ColordLookup::kMissing;
    const char* found = nullptr;
    if (r >= 0) r = sd_bus_message_read(reply.m, "o", &found);
    if (r < 0) {
        *why = Failure(std::string("colord cannot look up ") + what, error, r);
        return ColordLookup::kFailed;
    }
    *path = found;
    return ColordLookup::kFound;
}

namespace {

// What a display device says of itself: enough to tell whose it is and
// which monitor it stands for.
struct DeviceFacts {
    std::string id, serial, xrandrName;
    uint32_t owner = 0;
};

// One value of a{sv}, of the type colord documents, into value; a value of
// another type is an error, as the whole reply then is.
int ReadVariantString(sd_bus_message* m, std::string* value) {
    const char* text = nullptr;
    int r = sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "s");
    if (r >= 0) r = sd_bus_message_read(m, "s", &text);
    if (r >= 0) r = sd_bus_message_exit_container(m);
    if (r >= 0) *value = text;
    return r;
}

int ReadDeviceFacts(sd_bus_message* m, DeviceFacts* facts) {
    int r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}");
    while (r > 0) {
        r = sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv");
        if (r <= 0) break;
        const char* key = nullptr;
        r = sd_bus_message_read(m, "s", &key);
        if (r < 0) return r;
        const std::string name = key;
        if (name == "DeviceId") {
            r = ReadVariantString(m, &facts->id);
        } else if (name == "Serial") {
            r = ReadVariantString(m, &facts->serial);
        } else if (name == "Owner") {
            r = sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "u");
            if (r >= 0) r = sd_bus_message_read(m, "u", &facts->owner);
            if (r >= 0) r = sd_bus_message_exit_container(m);
        } else if (name == "Metadata") {
            r = sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "a{ss}");
            if (r >= 0) r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{ss}");
            while (r > 0) {
                const char* k = nullptr;
                const char* v = nullptr;
                r = sd_bus_message_read(m, "{ss}", &k, &v);
                if (r > 0 && std::string(k) == kXrandrNameKey) facts->xrandrName = v;
            }
            if (r >= 0) r = sd_bus_message_exit_container(m);
            if (r >= 0) r = sd_bus_message_exit_container(m);
        } else {
            r = sd_bus_message_skip(m, "v");
        }
        if (r >= 0) r = sd_bus_message_exit_container(m);
        if (r < 0) return r;
        r = 1;
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

}  // namespace

ColordLookup ColordClient::FindDisplayDevice(const DisplayIdentity& display, std::string* device,
                                             std::string* why) {
    // colord's own look-up by property answers with the first device of any
    // kind and any user that has it; the devices are weighed here instead.
    BusError error;
    BusMessage reply;
    int r = sd_bus_call_method(bus_, kService, kManagerPath, kManager, "GetDevicesByKind",
                               &error.e, &reply.m, "s", "display");
    std::vector<std::string> paths;
    if (r >= 0) r = sd_bus_message_enter_container(reply.m, SD_BUS_TYPE_ARRAY, "o");
    while (r > 0) {
        const char* path = nullptr;
        r = sd_bus_message_read(reply.m, "o", &path);
        if (r > 0) paths.emplace_back(path);
    }
    if (r >= 0) r = sd_bus_message_exit_container(reply.m);
    if (r < 0) {
        *why = Failure("colord does not list its display devices", error, r);
        return ColordLookup::kFailed;
    }
    const uint32_t self = static_cast<uint32_t>(::getuid());
    std::string chosen;
    bool chosenOurs = false;
    for (const std::string& path : paths) {
        BusError getError;
        BusMessage properties;
        DeviceFacts facts;
        r = sd_bus_call_method(bus_, kService, path.c_str(), "org.freedesktop.DBus.Properties",
                               "GetAll", &getError.e, &properties.m, "s", kDevice);
        // A device that went between the two calls is no candidate.
        if (r < 0 && (getError.Named(SD_BUS_ERROR_UNKNOWN_OBJECT) ||
                      getError.Named(SD_BUS_ERROR_UNKNOWN_METHOD))) {
            continue;
        }
        if (r >= 0) r = ReadDeviceFacts(properties.m, &facts);
        if (r < 0) {
            *why = Failure("colord does not describe its display device " + path, getError, r);
            return ColordLookup::kFailed;
        }
        const bool named = facts.xrandrName.empty() ? facts.id == kXrandrIdPrefix + display.connector
                                                    : facts.xrandrName == display.connector;
        if (!named) continue;
        if (!display.serial.empty() && !facts.serial.empty() && facts.serial != display.serial) {
            continue;
        }
        const bool ours = facts.owner == self;
        if (chosen.empty() || (ours && !chosenOurs)) {
            chosen = path;
            chosenOurs = ours;
        }
    }
    if (chosen.empty()) return ColordLookup::kMissing;
    *device = chosen;
    return ColordLookup::kFound;
}

bool ColordClient::DeviceProfiles(const std::string& device, std::vector<std::string>* profiles,
                                  std::string* why) {
    BusError error;
    BusMessage reply;
    int r = sd_bus_get_property(bus_, kService, device.c_str(), kDevice, "Profiles", &error.e,
                                &reply.m, "ao");
    std::vector<std::string> found;
    if (r >= 0) r = sd_bus_message_enter_container(reply.m, SD_BUS_TYPE_ARRAY, "o");
    while (r > 0) {
        const char* profile = nullptr;
        r = sd_bus_message_read(reply.m, "o", &profile);
        if (r > 0) found.emplace_back(profile);
    }
    if (r >= 0) r = sd_bus_message_exit_container(reply.m);
    if (r < 0) {
        *why = Failure("colord does not give the profiles of " + device, error, r);
        return false;
    }
    *profiles = std::move(found);
    return true;
}

bool ColordClient::GetString(const std::string& object, const char* interface,
                             const char* property, std::string* value, std::string* why) {
    BusError error;
    char* text = nullptr;
    const int r = sd_bus_get_property_string(bus_, kService, object.c_str(), interface, property,
                                             &error.e, &text);
    if (r < 0) {
        *why = Failure("colord does not give the " + std::string(property) + " of " + object,
                       error, r);
        return false;
    }
    *value = text;
    free(text);
    return true;
}

bool ColordClient::ProfileFilename(const std::string& profile, std::string* filename,
                                   std::string* why) {
    return GetString(profile, kProfile, "Filename", filename, why);
}

bool ColordClient::ProfileId(const std::string& profile, std::string* id, std::string* why) {
    return GetString(profile, kProfile, "ProfileId", id, why);
}

ColordLookup ColordClient::ProfileMetadataValue(const std::string& profile, const std::string& key,
                                                std::string* value, std::string* why) {
    BusError error;
    BusMessage reply;
    int r = sd_bus_get_property(bus_, kService, profile.c_str(), kProfile, "Metadata", &error.e,
                                &reply.m, "a{ss}");
    bool found = false;
    if (r >= 0) r = sd_bus_message_enter_container(reply.m, SD_BUS_TYPE_ARRAY, "{ss}");
    while (r > 0) {
        r = sd_bus_message_enter_container(reply.m, SD_BUS_TYPE_DICT_ENTRY, "ss");
        if (r <= 0) break;
        const char* k = nullptr;
        const char* v = nullptr;
        r = sd_bus_message_read(reply.m, "ss", &k, &v);
        if (r > 0 && !found && key == k) {
            *value = v;
            found = true;
        }
        if (r > 0) r = sd_bus_message_exit_container(reply.m);
    }
    if (r >= 0) r = sd_bus_message_exit_container(reply.m);
    if (r < 0) {
        *why = Failure("colord does not give the metadata of " + profile, error, r);
        return ColordLookup::kFailed;
    }
    return found ? ColordLookup::kFound : ColordLookup::kMissing;
}

ColordLookup ColordClient::FindProfileById(const std::string& id, std::string* profile,
                                           std::string* why) {
    return FindObject("FindProfileById", "a profile", id, nullptr, profile, why);
}

ColordLookup ColordClient::FindProfileByFilename(const std::string& filename,
                                                 std::string* profile, std::string* why) {
    return FindObject("FindProfileByFilename", "a profile", filename, nullptr, profile, why);
}

ColordLookup ColordClient::FindProfileByMetadata(const std::string& key, const std::string& value,
                                                 std::string* profile, std::string* why) {
    return FindObject("FindProfileByProperty", "a profile", key, &value, profile, why);
}

bool ColordClient::CreateProfile(const std::string& id, const std::string& filename,
                                 std::string* profile, std::string* why) {
    // colord reads the file through the descriptor: the daemon's own user
    // may not reach the user's home.
    const int fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *why = "cannot open " + filename + " for colord";
        return false;
    }
    BusError error;
    BusMessage reply;
    int r = sd_bus_call_method(bus_, kService, kManagerPath, kManager, "CreateProfileWithFd",
                               &error.e, &reply.m, "ssha{ss}", id.c_str(), "temp", fd, 1,
                               "Filename", filename.c_str());
    ::close(fd);
    const char* created = nullptr;
    if (r >= 0) r = sd_bus_message_read(reply.m, "o", &created);
    if (r < 0) {
        *why = Failure("colord rejects the profile " + filename, error, r);
        return false;
    }
    *profile = created;
    return true;
}

bool ColordClient::CallDevice(const std::string& device, const char* method, const char* relation,
                              const std::string& profile, const char* acceptedError,
                              std::string* why) {
    BusError error;
    BusMessage reply;
    const int r =
        relation != nullptr
            ? sd_bus_call_method(bus_, kService, device.c_str(), kDevice, method, &error.e,
                                 &reply.m, "so", relation, profile.c_str())
            : sd_bus_call_method(bus_, kService, device.c_str(), kDevice, method, &error.e,
                                 &reply.m, "o", profile.c_str());
    if (r >= 0 || (acceptedError != nullptr && error.Named(acceptedError))) return true;
    *why = Failure(std::string("colord refuses ") + method + " on " + device, error, r);
    return false;
}

bool ColordClient::AddProfile(const std::string& device, const std::string& profile,
                              std::string* why) {
    return CallDevice(device, "AddProfile", "hard", profile, kAlreadyAdded, why);
}

bool ColordClient::MakeProfileDefault(const std::string& device, const std::string& profile,
                                      std::string* why) {
    return CallDevice(device, "MakeProfileDefault", nullptr, profile, nullptr, why);
}

bool ColordClient::RemoveProfile(const std::string& device, const std::string& profile,
                                 std::string* why) {
    return CallDevice(device, "RemoveProfile", nullptr, profile, kNotOnDevice, why);
}

}  // namespace ambrel_platform
