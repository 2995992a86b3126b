#include "icc/lcms_session.h"

#include <lcms2_plugin.h>

#include <new>

#include "icc/icc_reader.h"
#include "icc/vcgt_tag.h"

namespace ambrel {
namespace {

// Little CMS has consumed the type signature and the reserved word and passes
// the rest of the size. The tag is read again from its first byte in the
// profile's own bytes, so the reader sees the whole tag, the directory size,
// and the end of the file as its only bound.
void* ReadVcgt(cmsTagTypeHandler* self, cmsIOHANDLER* io, cmsUInt32Number* nItems,
               cmsUInt32Number sizeOfTag) {
    *nItems = 0;
    auto* state = static_cast<LcmsReadState*>(cmsGetContextUserData(self->ContextID));
    if (state == nullptr || state->bytes == nullptr) return nullptr;
    const cmsUInt32Number position = io->Tell(io);
    if (position < 8 || position - 8 > state->size) return nullptr;
    const size_t start = position - 8;
    MemoryIccReader reader(state->bytes + start, state->size - start);
    auto* tag = new (std::nothrow) CIccTagVcgt();
    if (tag == nullptr) return nullptr;
    if (!tag->Read(sizeOfTag + 8, &reader)) {
        delete tag;
        return nullptr;
    }
    *nItems = 1;
    return tag;
}

cmsBool WriteVcgt(cmsTagTypeHandler*, cmsIOHANDLER*, void*, cmsUInt32Number) { return FALSE; }

void* DupVcgt(cmsTagTypeHandler*, const void* ptr, cmsUInt32Number) {
    return new (std::nothrow) CIccTagVcgt(*static_cast<const CIccTagVcgt*>(ptr));
}

void FreeVcgt(cmsTagTypeHandler*, void* ptr) { delete static_cast<CIccTagVcgt*>(ptr); }

// Runs inside Little CMS with the profile locked: it only records.
void CollectMessage(cmsContext context, cmsUInt32Number code, const char* text) {
    auto* state = static_cast<LcmsReadState*>(cmsGetContextUserData(context));
    if (state == nullptr) return;
    try {
        state->messages.push_back({code, text != nullptr ? text : ""});
    } catch (...) {
    }
}

cmsPluginTagType vcgtPlugin = {
    {cmsPluginMagicNumber, 2140, cmsPluginTagTypeSig, nullptr},
    {cmsSigVcgtType, ReadVcgt, WriteVcgt, DupVcgt, FreeVcgt, nullptr, 0},
};

struct PrivateContext {
    std::mutex lock;
    LcmsReadState state;
    cmsContext context = nullptr;

    PrivateContext() {
        context = cmsCreateContext(nullptr, &state);
        if (context == nullptr) return;
        if (!cmsPluginTHR(context, &vcgtPlugin)) {
            cmsDeleteContext(context);
            context = nullptr;
            return;
        }
        cmsSetLogErrorHandlerTHR(context, CollectMessage);
    }
    ~PrivateContext() {
        if (context != nullptr) cmsDeleteContext(context);
    }
};

PrivateContext& Shared() {
    static PrivateContext shared;
    return shared;
}

}  // namespace

LcmsSession::LcmsSession(const uint8_t* bytes, size_t size)
    : m_lock(Shared().lock), m_context(Shared().context), m_state(&Shared().state) {
    m_state->bytes = bytes;
    m_state->size = size;
    m_state->messages.clear();
}

LcmsSession::~LcmsSession() {
    m_state->bytes = nullptr;
    m_state->size = 0;
    m_state->messages.clear();
}

}  // namespace ambrel
