#include "platform/x11/outputs.h"

#include <cstdlib>
#include <new>

#include "platform/x11/crtc_gamma.h"
#include "platform/x11/entry_points.h"
#include "platform/x11/reply_bounds.h"
#include "platform/x11/reply_wait.h"

namespace ambrel_platform {
namespace {

bool Usable(const XSession& session) { return session.connection() != nullptr && !session.lost(); }

// Every output's information, asked for at once and read back in order.
bool ReadOutputs(XSession& session, std::vector<RandrOutput>& outputs) {
    outputs.clear();
    if (!Usable(session)) return false;
    const XEntryPoints& x = session.x();
    xcb_connection_t* c = session.connection();
    XErrorTrap trap(session);
    xcb_generic_error_t* error = nullptr;
    auto* resources = static_cast<xcb_randr_get_screen_resources_current_reply_t*>(AwaitReply(
        session, x.getScreenResourcesCurrent(c, session.root()).sequence, &error));
    std::free(error);
    if (resources == nullptr) return false;
    if (!ScreenResourcesReplyHolds(*resources)) {
        session.MarkMalformed();
        std::free(resources);
        return false;
    }
    const xcb_randr_output_t* ids = x.screenResourcesOutputs(resources);
    const int count = x.screenResourcesOutputsLength(resources);
    bool complete = true;
    std::vector<xcb_randr_get_output_info_cookie_t> asked;
    try {
        asked.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            asked.push_back(x.getOutputInfo(c, ids[i], resources->config_timestamp));
        }
        outputs.reserve(asked.size());
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    for (size_t i = 0; i < asked.size(); ++i) {
        if (!complete || session.lost()) {  // the answers still on their way are dropped as they come
            x.discardReply(c, asked[i].sequence);
            continue;
        }
        error = nullptr;
        auto* info = static_cast<xcb_randr_get_output_info_reply_t*>(
            AwaitReply(session, asked[i].sequence, &error));
        std::free(error);
        if (info == nullptr) {  // refused, or no memory for the answer
            complete = false;
            continue;
        }
        if (!OutputInfoReplyHolds(*info)) {
            session.MarkMalformed();
            std::free(info);
            continue;
        }
        try {
            RandrOutput output;
            output.id = ids[i];
            output.connected = info->connection == XCB_RANDR_CONNECTION_CONNECTED;
            output.crtc = info->crtc;
            output.name.assign(reinterpret_cast<const char*>(x.outputInfoName(info)),
                               static_cast<size_t>(x.outputInfoNameLength(info)));
            outputs.push_back(output);
        } catch (const std::bad_alloc&) {
            complete = false;
        }
        std::free(info);
    }
    std::free(resources);
    if (trap.Failed() || !complete) {
        outputs.clear();
        return false;
    }
    return true;
}

}  // namespace

std::vector<RandrOutput> ListOutputs(XSession& session) {
    std::vector<RandrOutput> outputs;
    ReadOutputs(session, outputs);
    return outputs;
}

int GammaOutputIndex(const std::vector<RandrOutput>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].connected && outputs[i].crtc != 0) return static_cast<int>(i);
    }
    return -1;
}

bool ListLitOutputs(XSession& session, std::vector<LitOutput>* outputs) {
    outputs->clear();
    std::vector<RandrOutput> all;
    try {
        if (!ReadOutputs(session, all)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t primary = 0;
    {
        // A server of RandR 1.2 knows no primary output and refuses the question.
        XErrorTrap trap(session);
        const XEntryPoints& x = session.x();
        xcb_connection_t* c = session.connection();
        xcb_generic_error_t* error = nullptr;
        auto* reply = static_cast<xcb_randr_get_output_primary_reply_t*>(
            AwaitReply(session, x.getOutputPrimary(c, session.root()).sequence, &error));
        std::free(error);
        if (reply != nullptr && !FixedReplyHolds(reply, sizeof *reply)) {
            session.MarkMalformed();
        } else if (reply != nullptr) {
            primary = reply->output;
        }
        std::free(reply);
        if (trap.Failed()) return false;
    }
    try {
        for (const RandrOutput& o : all) {
            if (o.crtc == 0) continue;
            LitOutput lit;
            lit.id = o.id;
            lit.name = o.name;
            lit.crtc = o.crtc;
            lit.connected = o.connected;
            lit.primary = o.id == primary;
            lit.gammaSize = CrtcGammaSize(session, o.crtc);
            if (session.lost()) {
                outputs->clear();
                return false;
            }
            outputs->push_back(lit);
        }
    } catch (const std::bad_alloc&) {
        outputs->clear();
        return false;
    }
    return true;
}

}  // namespace ambrel_platform
