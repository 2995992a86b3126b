#include "platform/posix/x11/outputs.h"

#include <new>

#include "platform/posix/x11/crtc_gamma.h"
#include "platform/posix/x11/entry_points.h"

namespace ambrel_platform {

namespace {

bool ReadOutputs(XSession& session, std::vector<RandrOutput>& outputs) {
    outputs.clear();
    if (session.display() == nullptr || session.lost()) return false;
    const XEntryPoints& x = session.x();
    Display* display = session.display();
    XErrorTrap trap(session);
    const Window root = x.rootWindow(display, x.defaultScreen(display));
    XRRScreenResources* resources = x.getScreenResourcesCurrent(display, root);
    if (resources == nullptr) return false;
    bool complete = true;
    try {
        for (int i = 0; i < resources->noutput && !session.lost(); ++i) {
            XRROutputInfo* info = x.getOutputInfo(display, resources, resources->outputs[i]);
            if (info == nullptr) {  // refused, or no memory for the answer
                complete = false;
                break;
            }
            RandrOutput output;
            output.id = static_cast<uint32_t>(resources->outputs[i]);
            output.connected = info->connection == RR_Connected;
            output.crtc = static_cast<uint32_t>(info->crtc);
            try {
                output.name.assign(info->name, static_cast<size_t>(info->nameLen));
            } catch (const std::bad_alloc&) {
                x.freeOutputInfo(info);
                throw;
            }
            x.freeOutputInfo(info);
            outputs.push_back(output);
        }
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    x.freeScreenResources(resources);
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
    if (session.x().getOutputPrimary != nullptr) {
        XErrorTrap trap(session);
        const XEntryPoints& x = session.x();
        Display* display = session.display();
        primary = static_cast<uint32_t>(
            x.getOutputPrimary(display, x.rootWindow(display, x.defaultScreen(display))));
        if (trap.Failed()) primary = 0;
        if (session.lost()) return false;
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
