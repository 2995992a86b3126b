#include "platform/x11/entry_points.h"

#include <dlfcn.h>

#include <mutex>
#include <new>

namespace ambrel_platform {
namespace {

constexpr char kXcbName[] = "libxcb.so.1";
constexpr char kRandrName[] = "libxcb-randr.so.0";

struct LoadedLibraries {
    std::mutex lock;
    bool loaded = false;
    XEntryPoints entries{};
};

LoadedLibraries& Libraries() {
    static LoadedLibraries libraries;
    return libraries;
}

template <typename Entry>
void Resolve(void* library, const char* name, Entry& into, const char*& missing) {
    into = reinterpret_cast<Entry>(dlsym(library, name));
    if (into == nullptr && missing == nullptr) missing = name;
}

// The name of the first call missing, null when all are there.
const char* ResolveAll(void* xcb, void* randr, XEntryPoints& e) {
    const char* missing = nullptr;
    Resolve(xcb, "xcb_connect_to_fd", e.connectToFd, missing);
    Resolve(xcb, "xcb_disconnect", e.disconnect, missing);
    Resolve(xcb, "xcb_connection_has_error", e.connectionHasError, missing);
    Resolve(xcb, "xcb_get_file_descriptor", e.fileDescriptor, missing);
    Resolve(xcb, "xcb_get_setup", e.getSetup, missing);
    Resolve(xcb, "xcb_setup_roots_iterator", e.setupRootsIterator, missing);
    Resolve(xcb, "xcb_screen_next", e.screenNext, missing);
    Resolve(xcb, "xcb_get_extension_data", e.getExtensionData, missing);
    Resolve(xcb, "xcb_discard_reply", e.discardReply, missing);
    Resolve(xcb, "xcb_poll_for_reply", e.pollForReply, missing);
    Resolve(xcb, "xcb_flush", e.flush, missing);
    Resolve(xcb, "xcb_get_input_focus", e.getInputFocus, missing);
    Resolve(xcb, "xcb_poll_for_event", e.pollForEvent, missing);
    Resolve(xcb, "xcb_intern_atom", e.internAtom, missing);
    Resolve(xcb, "xcb_get_property", e.getProperty, missing);
    Resolve(xcb, "xcb_get_property_value", e.getPropertyValue, missing);
    Resolve(xcb, "xcb_get_property_value_length", e.getPropertyValueLength, missing);
    Resolve(randr, "xcb_randr_id", e.randr, missing);
    Resolve(randr, "xcb_randr_query_version", e.randrQueryVersion, missing);
    Resolve(randr, "xcb_randr_get_screen_resources_current", e.getScreenResourcesCurrent, missing);
    Resolve(randr, "xcb_randr_get_screen_resources_current_outputs", e.screenResourcesOutputs,
            missing);
    Resolve(randr, "xcb_randr_get_screen_resources_current_outputs_length",
            e.screenResourcesOutputsLength, missing);
    Resolve(randr, "xcb_randr_get_output_info", e.getOutputInfo, missing);
    Resolve(randr, "xcb_randr_get_output_info_name", e.outputInfoName, missing);
    Resolve(randr, "xcb_randr_get_output_info_name_length", e.outputInfoNameLength, missing);
    Resolve(randr, "xcb_randr_get_output_primary", e.getOutputPrimary, missing);
    Resolve(randr, "xcb_randr_get_crtc_gamma_size", e.getCrtcGammaSize, missing);
    Resolve(randr, "xcb_randr_get_crtc_gamma", e.getCrtcGamma, missing);
    Resolve(randr, "xcb_randr_get_crtc_gamma_red", e.crtcGammaRed, missing);
    Resolve(randr, "xcb_randr_get_crtc_gamma_green", e.crtcGammaGreen, missing);
    Resolve(randr, "xcb_randr_get_crtc_gamma_blue", e.crtcGammaBlue, missing);
    Resolve(randr, "xcb_randr_set_crtc_gamma_checked", e.setCrtcGammaChecked, missing);
    Resolve(randr, "xcb_randr_get_output_property", e.getOutputProperty, missing);
    Resolve(randr, "xcb_randr_get_output_property_data", e.outputPropertyData, missing);
    Resolve(randr, "xcb_randr_select_input_checked", e.selectInputChecked, missing);
    return missing;
}

void SetWhy(std::string* why, const char* first, const char* second) {
    if (why == nullptr) return;
    try {
        *why = std::string(first) + second;
    } catch (const std::bad_alloc&) {
        why->clear();
    }
}

}  // namespace

const XEntryPoints* LoadXEntryPoints(std::string* why) {
    LoadedLibraries& l = Libraries();
    std::lock_guard<std::mutex> guard(l.lock);
    if (l.loaded) return &l.entries;

    // A failed load is tried again next time: the libraries may be installed meanwhile.
    void* xcb = dlopen(kXcbName, RTLD_NOW | RTLD_LOCAL);
    if (xcb == nullptr) {
        SetWhy(why, kXcbName, " cannot be loaded");
        return nullptr;
    }
    void* randr = dlopen(kRandrName, RTLD_NOW | RTLD_LOCAL);
    if (randr == nullptr) {
        dlclose(xcb);
        SetWhy(why, kRandrName, " cannot be loaded");
        return nullptr;
    }
    XEntryPoints entries{};
    if (const char* missing = ResolveAll(xcb, randr, entries)) {
        dlclose(randr);
        dlclose(xcb);
        SetWhy(why, "the X libraries lack ", missing);
        return nullptr;
    }
    l.entries = entries;
    l.loaded = true;
    return &l.entries;
}

}  // namespace ambrel_platform
