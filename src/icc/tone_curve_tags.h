// Readers for the tone-curve tag types 'curv' and 'para' in the private Little
// CMS context. They refuse exactly what Little CMS's own readers refuse and keep
// the few numbers of a curve instead of sampling it into a 4096-entry table with
// pow: the library checks tone curves but never evaluates one.
#pragma once

#include <lcms2_plugin.h>

namespace ambrel {

// What cmsReadTag gives for a 'curv' or 'para' tag in a context that holds
// these readers. It is never a cmsToneCurve: nothing may hand it to Little
// CMS's curve functions, so such a context serves the validating read only
// (which tests the result for null and reads the tag's bytes itself) and never
// builds transforms or writes tags.
struct ToneCurveTag {
    cmsTagTypeSignature type;  // cmsSigCurveType or cmsSigParametricCurveType
    // 'curv': 0 is the identity (gamma 1 in parameters[0]), 1 a gamma in
    // parameters[0], more a table whose entries are checked to be there but
    // not kept.
    cmsUInt32Number entryCount;
    // 'para': the ICC function type 0..4 and its parameters g, a, b, c, d, e, f.
    cmsUInt16Number functionType;
    cmsFloat64Number parameters[7];
};

// Both readers as one chain of tag-type plugins for cmsPluginTHR. The objects
// they make live in the context's memory and are released by Little CMS with
// the profile that holds them.
cmsPluginBase* ToneCurveTagPlugins();

}  // namespace ambrel
