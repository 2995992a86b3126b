#include "platform/x11/reply_bounds.h"

#include <cstdint>
#include <cstring>

namespace ambrel_platform {
namespace {

constexpr uint64_t kReplyHead = 32;
constexpr uint64_t kOutputInfoFixed = 36;
constexpr uint64_t kModeInfoBytes = 32;
constexpr uint64_t kSetupHead = 8;
constexpr uint64_t kSetupFixed = 40;
constexpr uint64_t kFormatBytes = 8;
constexpr uint64_t kScreenFixed = 40;
constexpr uint64_t kDepthFixed = 8;
constexpr uint64_t kVisualBytes = 24;

uint64_t Pad4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

// In 64 bits: no count of 32 bits can wrap the sum.
uint64_t ReplyBytes(const void* reply) {
    xcb_generic_reply_t head;
    std::memcpy(&head, reply, sizeof head);
    return kReplyHead + 4 * uint64_t(head.length);
}

bool PropertyHolds(const void* reply, uint8_t format, uint32_t items) {
    if (format != 0 && format != 8 && format != 16 && format != 32) return false;
    return kReplyHead + uint64_t(items) * (format / 8) <= ReplyBytes(reply);
}

uint16_t Read16(const uint8_t* at) {
    uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

}  // namespace

bool SetupHolds(const xcb_setup_t& setup) {
    const uint64_t size = kSetupHead + 4 * uint64_t(setup.length);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&setup);
    uint64_t at = kSetupFixed + Pad4(setup.vendor_len) + kFormatBytes * setup.pixmap_formats_len;
    for (unsigned s = 0; s < setup.roots_len; ++s) {
        if (at + kScreenFixed > size) return false;
        const unsigned depths = bytes[at + 39];
        at += kScreenFixed;
        for (unsigned d = 0; d < depths; ++d) {
            if (at + kDepthFixed > size) return false;
            at += kDepthFixed + kVisualBytes * Read16(bytes + at + 2);
        }
    }
    return at <= size;
}

bool CrtcGammaReplyHolds(const xcb_randr_get_crtc_gamma_reply_t& reply) {
    return kReplyHead + 6 * uint64_t(reply.size) <= ReplyBytes(&reply);
}

bool ScreenResourcesReplyHolds(const xcb_randr_get_screen_resources_current_reply_t& reply) {
    const uint64_t lists = 4 * (uint64_t(reply.num_crtcs) + reply.num_outputs) +
                           kModeInfoBytes * reply.num_modes + reply.names_len;
    return kReplyHead + lists <= ReplyBytes(&reply);
}

bool OutputInfoReplyHolds(const xcb_randr_get_output_info_reply_t& reply) {
    // The counts past the first 32 bytes are only read once the reply holds them.
    const uint64_t size = ReplyBytes(&reply);
    if (size < kOutputInfoFixed) return false;
    const uint64_t lists =
        4 * (uint64_t(reply.num_crtcs) + reply.num_modes + reply.num_clones) + reply.name_len;
    return kOutputInfoFixed + lists <= size;
}

bool OutputPropertyReplyHolds(const xcb_randr_get_output_property_reply_t& reply) {
    return PropertyHolds(&reply, reply.format, reply.num_items);
}

bool PropertyReplyHolds(const xcb_get_property_reply_t& reply) {
    return PropertyHolds(&reply, reply.format, reply.value_len);
}

bool FixedReplyHolds(const void* reply, size_t fixedBytes) {
    return fixedBytes <= ReplyBytes(reply);
}

}  // namespace ambrel_platform
