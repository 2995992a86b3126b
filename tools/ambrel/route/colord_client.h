// colord, the colour manager of Linux desktops, over the system bus: the
// display device of an output, its profiles and default, and the profiles
// colord knows. Every reply's types are checked; a call that colord refuses
// (polkit included) fails with colord's own message.
#pragma once

#include <string>
#include <vector>

struct sd_bus;

namespace ambrel_platform {

// What a look-up found: the object, nothing of that name, or a failure
// (the bus, colord, a reply of the wrong types).
enum class ColordLookup { kFound, kMissing, kFailed };

// A display as colord's devices of it name it: the output's connector
// ("DUMMY0", "DP-1") and, where the compositor gives it, the monitor's serial.
struct DisplayIdentity {
    std::string connector;
    std::string serial;
};

class ColordClient {
public:
    ColordClient() = default;
    ~ColordClient();
    ColordClient(const ColordClient&) = delete;
    ColordClient& operator=(const ColordClient&) = delete;

    // Connects to the system bus (DBUS_SYSTEM_BUS_ADDRESS where set) and
    // asks colord for its version; false with the reason in why.
    bool Connect(std::string* why);
    const std::string& version() const { return version_; }

    // The display device of an output, by the properties the compositor
    // gives it: a display device whose XRANDR_name is the connector (mutter
    // sets it on X11 and Wayland alike) or, without it, whose id is
    // "xrandr-CONNECTOR"; not one whose serial is another monitor's (a
    // device another session left for what was on that connector then);
    // ours before another user's.
    ColordLookup FindDisplayDevice(const DisplayIdentity& display, std::string* device,
                                   std::string* why);
    ColordLookup FindDisplayDevice(const std::string& output, std::string* device, std::string* why) {
        return FindDisplayDevice(DisplayIdentity{output, ""}, device, why);
    }
    // The device's profiles, its default first; none for a device without one.
    bool DeviceProfiles(const std::string& device, std::vector<std::string>* profiles,
                        std::string* why);
    // A profile's file ("" when colord holds it without one) and its id.
    bool ProfileFilename(const std::string& profile, std::string* filename, std::string* why);
    bool ProfileId(const std::string& profile, std::string* id, std::string* why);
    // One value of a profile's metadata (its 'meta' tag, as colord read it).
    ColordLookup ProfileMetadataValue(const std::string& profile, const std::string& key,
                                      std::string* value, std::string* why);

    ColordLookup FindProfileById(const std::string& id, std::string* profile, std::string* why);
    ColordLookup FindProfileByFilename(const std::string& filename, std::string* profile,
                                       std::string* why);
    // The profile whose metadata (its 'meta' tag) holds key = value.
    ColordLookup FindProfileByMetadata(const std::string& key, const std::string& value,
                                       std::string* profile, std::string* why);
    // Registers a file with colord for the length of this session ("temp"),
    // for desktops whose session does not register the user's profiles.
    bool CreateProfile(const std::string& id, const std::string& filename, std::string* profile,
                       std::string* why);

    // Adds a profile to the device (kept in colord's mapping, as the desktop's
    // colour settings do); a profile the device holds already is no failure.
    bool AddProfile(const std::string& device, const std::string& profile, std::string* why);
    bool MakeProfileDefault(const std::string& device, const std::string& profile,
                            std::string* why);
    // A profile the device does not hold is no failure.
    bool RemoveProfile(const std::string& device, const std::string& profile, std::string* why);

private:
    ColordLookup FindObject(const char* method, const char* what, const std::string& key,
                            const std::string* value, std::string* path, std::string* why);
    bool GetString(const std::string& object, const char* interface, const char* property,
                   std::string* value, std::string* why);
    bool CallDevice(const std::string& device, const char* method, const char* relation,
                    const std::string& profile, const char* acceptedError, std::string* why);

    sd_bus* bus_ = nullptr;
    std::string version_;
};

}  // namespace ambrel_platform
