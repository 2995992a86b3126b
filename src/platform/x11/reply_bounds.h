// Whether an X reply holds what its own counts say it holds. XCB hands a
// reply as the 32 + 4 * length bytes the server sent, and its accessors
// trust the counts inside, so a server that overstates one would have every
// list read past the reply. Each reply kind the module reads is checked
// here before any of its lists is touched; false is a broken server.
#pragma once

#include <cstddef>

#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace ambrel_platform {

// The setup answer, up to and including every screen it lists.
bool SetupHolds(const xcb_setup_t& setup);
// 6 x size bytes of gamma entries.
bool CrtcGammaReplyHolds(const xcb_randr_get_crtc_gamma_reply_t& reply);
// 4 x (crtcs + outputs) + 32 x modes + the mode names' bytes.
bool ScreenResourcesReplyHolds(const xcb_randr_get_screen_resources_current_reply_t& reply);
// Its fixed 36 bytes, then 4 x (crtcs + modes + clones) and the name.
bool OutputInfoReplyHolds(const xcb_randr_get_output_info_reply_t& reply);
// items x format / 8 bytes, of a format the protocol has (0, 8, 16, 32).
bool OutputPropertyReplyHolds(const xcb_randr_get_output_property_reply_t& reply);
bool PropertyReplyHolds(const xcb_get_property_reply_t& reply);
// A reply of a fixed layout: at least fixedBytes long.
bool FixedReplyHolds(const void* reply, size_t fixedBytes);

}  // namespace ambrel_platform
