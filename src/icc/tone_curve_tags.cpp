#include "icc/tone_curve_tags.h"

#include <lcms2_plugin.h>

namespace ambrel {
namespace {

// Little CMS refuses longer tables to bound what a damaged tag can allocate.
constexpr cmsUInt32Number kMaxCurveEntries = 0x7FFF;
// Parameters of the ICC function types 0..4.
constexpr int kParametersByType[] = {1, 3, 4, 5, 7};

// Reads past count 16-bit entries through the stream itself, so that a table
// running past the end of the data fails (and is reported) as Little CMS's
// entry-by-entry read of it would.
bool SkipEntries(cmsIOHANDLER* io, cmsUInt32Number count) {
    cmsUInt16Number chunk[512];
    const cmsUInt32Number chunkEntries = sizeof chunk / sizeof chunk[0];
    while (count > 0) {
        const cmsUInt32Number n = count < chunkEntries ? count : chunkEntries;
        if (io->Read(io, chunk, sizeof(cmsUInt16Number), n) != n) return false;
        count -= n;
    }
    return true;
}

void* NewRecord(cmsContext context, const ToneCurveTag& record, cmsUInt32Number* nItems) {
    void* copy = _cmsDupMem(context, &record, sizeof record);
    if (copy != nullptr) *nItems = 1;
    return copy;
}

// ---------------------------------------------------------------- 'curv'

void* ReadCurve(cmsTagTypeHandler* self, cmsIOHANDLER* io, cmsUInt32Number* nItems,
                cmsUInt32Number) {
    *nItems = 0;
    ToneCurveTag record{};
    record.type = cmsSigCurveType;
    if (!_cmsReadUInt32Number(io, &record.entryCount)) return nullptr;
    if (record.entryCount == 0) {
        record.parameters[0] = 1.0;
    } else if (record.entryCount == 1) {
        cmsUInt16Number gamma;
        if (!_cmsReadUInt16Number(io, &gamma)) return nullptr;
        record.parameters[0] = _cms8Fixed8toDouble(gamma);
    } else {
        // No message here, as in Little CMS; cmsReadTag reports the tag.
        if (record.entryCount > kMaxCurveEntries) return nullptr;
        if (!SkipEntries(io, record.entryCount)) return nullptr;
    }
    return NewRecord(self->ContextID, record, nItems);
}

// ---------------------------------------------------------------- 'para'

void* ReadParametricCurve(cmsTagTypeHandler* self, cmsIOHANDLER* io, cmsUInt32Number* nItems,
                          cmsUInt32Number) {
    *nItems = 0;
    ToneCurveTag record{};
    record.type = cmsSigParametricCurveType;
    if (!_cmsReadUInt16Number(io, &record.functionType)) return nullptr;
    if (!_cmsReadUInt16Number(io, nullptr)) return nullptr;  // reserved
    if (record.functionType >= sizeof kParametersByType / sizeof kParametersByType[0]) {
        // Little CMS reports an unknown function type under this code too.
        cmsSignalError(self->ContextID, cmsERROR_UNKNOWN_EXTENSION,
                       "Parametric curve function type %u is unknown",
                       static_cast<unsigned>(record.functionType));
        return nullptr;
    }
    for (int i = 0; i < kParametersByType[record.functionType]; ++i) {
        if (!_cmsRead15Fixed16Number(io, &record.parameters[i])) return nullptr;
    }
    return NewRecord(self->ContextID, record, nItems);
}

// ---------------------------------------------------------------- both

// The private context reads profiles and never writes them.
cmsBool WriteToneCurve(cmsTagTypeHandler*, cmsIOHANDLER*, void*, cmsUInt32Number) {
    return FALSE;
}

void* DupToneCurve(cmsTagTypeHandler* self, const void* ptr, cmsUInt32Number) {
    return _cmsDupMem(self->ContextID, ptr, sizeof(ToneCurveTag));
}

void FreeToneCurve(cmsTagTypeHandler* self, void* ptr) { _cmsFree(self->ContextID, ptr); }

// Little CMS copies the handlers into the context at registration.
cmsPluginTagType parametricCurvePlugin = {
    {cmsPluginMagicNumber, 2140, cmsPluginTagTypeSig, nullptr},
    {cmsSigParametricCurveType, ReadParametricCurve, WriteToneCurve, DupToneCurve,
     FreeToneCurve, nullptr, 0},
};

cmsPluginTagType curvePlugin = {
    {cmsPluginMagicNumber, 2140, cmsPluginTagTypeSig, &parametricCurvePlugin.base},
    {cmsSigCurveType, ReadCurve, WriteToneCurve, DupToneCurve, FreeToneCurve, nullptr, 0},
};

}  // namespace

cmsPluginBase* ToneCurveTagPlugins() { return &curvePlugin.base; }

}  // namespace ambrel
