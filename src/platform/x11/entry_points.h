// The XCB and RandR calls of the X module, resolved from libxcb.so.1 and
// libxcb-randr.so.0 at run time: the library links neither, so it loads
// and works on a machine that has no X libraries at all. XCB rather than
// Xlib: where an allocation fails, XCB fails the call (or leaves it waiting,
// which the session's watchdog ends) while Xlib's own code crashes, asserts
// or ends the process; and XCB hands each request's error to its caller,
// so nothing process-wide (Xlib's error handlers, the host's) is touched.
#pragma once

#include <string>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace ambrel_platform {

struct XEntryPoints {
    decltype(&xcb_connect_to_fd) connectToFd;
    decltype(&xcb_disconnect) disconnect;
    decltype(&xcb_connection_has_error) connectionHasError;
    decltype(&xcb_get_file_descriptor) fileDescriptor;
    decltype(&xcb_get_setup) getSetup;
    decltype(&xcb_setup_roots_iterator) setupRootsIterator;
    decltype(&xcb_screen_next) screenNext;
    decltype(&xcb_get_extension_data) getExtensionData;
    decltype(&xcb_discard_reply) discardReply;
    decltype(&xcb_poll_for_reply) pollForReply;
    decltype(&xcb_flush) flush;
    decltype(&xcb_get_input_focus) getInputFocus;
    decltype(&xcb_poll_for_event) pollForEvent;
    decltype(&xcb_intern_atom) internAtom;
    decltype(&xcb_get_property) getProperty;
    decltype(&xcb_get_property_value) getPropertyValue;
    decltype(&xcb_get_property_value_length) getPropertyValueLength;

    xcb_extension_t* randr;  // libxcb-randr's xcb_randr_id
    decltype(&xcb_randr_query_version) randrQueryVersion;
    decltype(&xcb_randr_get_screen_resources_current) getScreenResourcesCurrent;
    decltype(&xcb_randr_get_screen_resources_current_outputs) screenResourcesOutputs;
    decltype(&xcb_randr_get_screen_resources_current_outputs_length) screenResourcesOutputsLength;
    decltype(&xcb_randr_get_output_info) getOutputInfo;
    decltype(&xcb_randr_get_output_info_name) outputInfoName;
    decltype(&xcb_randr_get_output_info_name_length) outputInfoNameLength;
    decltype(&xcb_randr_get_output_primary) getOutputPrimary;
    decltype(&xcb_randr_get_crtc_gamma_size) getCrtcGammaSize;
    decltype(&xcb_randr_get_crtc_gamma) getCrtcGamma;
    decltype(&xcb_randr_get_crtc_gamma_red) crtcGammaRed;
    decltype(&xcb_randr_get_crtc_gamma_green) crtcGammaGreen;
    decltype(&xcb_randr_get_crtc_gamma_blue) crtcGammaBlue;
    decltype(&xcb_randr_set_crtc_gamma_checked) setCrtcGammaChecked;
    decltype(&xcb_randr_get_output_property) getOutputProperty;
    decltype(&xcb_randr_get_output_property_data) outputPropertyData;
    decltype(&xcb_randr_select_input_checked) selectInputChecked;
};

// The entry points, or null with the reason in why (when given). Once both
// libraries have loaded they stay loaded for the rest of the process: the
// host may use them too.
const XEntryPoints* LoadXEntryPoints(std::string* why);

}  // namespace ambrel_platform
