/*
 * ambrel.h - the public interface of the Ambrel display-colour library.
 *
 * A host loads the library, opens a context with Ambrel_Open, runs numbered
 * computations with CCTAPI, applies reading presets with Ambrel_Setting and
 * Ambrel_ResetAll, and reads results straight out of DisplayColorContext.
 * The record is an ABI: every offset below is fixed and checked at compile time.
 */
#ifndef AMBREL_AMBREL_H
#define AMBREL_AMBREL_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(AMBREL_BUILDING_LIBRARY)
#    define AMBREL_API __declspec(dllexport)
#  else
#    define AMBREL_API __declspec(dllimport)
#  endif
#  define AMBREL_CALL __cdecl
#else
#  if defined(AMBREL_BUILDING_LIBRARY)
#    define AMBREL_API __attribute__((visibility("default")))
#  else
#    define AMBREL_API
#  endif
#  define AMBREL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- shared types */

/* CIE tristimulus value. */
typedef struct XYZ {
    double X;
    double Y;
    double Z;
} XYZ;

/* CIE 1931 chromaticity. */
typedef struct Chromaticity {
    double x;
    double y;
} Chromaticity;

/* Red, green and blue factors by which ramp input indices are multiplied. */
typedef struct GainTriple {
    double red;
    double green;
    double blue;
} GainTriple;

enum { AMBREL_RAMP_PLANES = 3, AMBREL_RAMP_LEVELS = 256 };

/* Planes red, green, blue; entry i of a plane is the output level for input i. */
typedef struct ColorRamp {
    uint16_t plane[AMBREL_RAMP_PLANES][AMBREL_RAMP_LEVELS];
} ColorRamp;

/* ------------------------------------------------------------------ the record */

typedef struct DisplayColorContext {
    int32_t apiVersion;          /*    0 */
    int32_t statusFlags;         /*    4 */
    double strength;             /*    8 */
    XYZ redXYZ;                  /*   16 */
    XYZ greenXYZ;                /*   40 */
    XYZ blueXYZ;                 /*   64 */
    XYZ whiteXYZ;                /*   88 */
    uint8_t reserved0[96];       /*  112 */
    int32_t absoluteTargets;     /*  208 */
    ColorRamp baseRamp;          /*  212 */
    ColorRamp outputRamp;        /* 1748 */
    uint8_t reserved1[4];        /* 3284: puts the gain triples on 8-byte boundaries */
    GainTriple warmGains;        /* 3288 */
    GainTriple coolGains;        /* 3312 */
    GainTriple neutralGains;     /* 3336 */
    GainTriple strongReaderGains;/* 3360 */
    GainTriple mildReaderGains;  /* 3384 */
} DisplayColorContext;           /* 3408 */

#ifdef __cplusplus
#  define AMBREL_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#  define AMBREL_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

AMBREL_STATIC_ASSERT(sizeof(XYZ) == 24, "XYZ is three doubles");
AMBREL_STATIC_ASSERT(sizeof(GainTriple) == 24, "GainTriple is three doubles");
AMBREL_STATIC_ASSERT(sizeof(ColorRamp) == 1536, "ColorRamp is 3 x 256 x 16 bits");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, apiVersion) == 0, "apiVersion");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, statusFlags) == 4, "statusFlags");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, strength) == 8, "strength");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, redXYZ) == 16, "redXYZ");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, greenXYZ) == 40, "greenXYZ");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, blueXYZ) == 64, "blueXYZ");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, whiteXYZ) == 88, "whiteXYZ");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, reserved0) == 112, "reserved0");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, absoluteTargets) == 208, "absoluteTargets");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, baseRamp) == 212, "baseRamp");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, outputRamp) == 1748, "outputRamp");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, reserved1) == 3284, "reserved1");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, warmGains) == 3288, "warmGains");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, coolGains) == 3312, "coolGains");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, neutralGains) == 3336, "neutralGains");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, strongReaderGains) == 3360, "strongReaderGains");
AMBREL_STATIC_ASSERT(offsetof(DisplayColorContext, mildReaderGains) == 3384, "mildReaderGains");
AMBREL_STATIC_ASSERT(sizeof(DisplayColorContext) == 3408, "DisplayColorContext is 3408 bytes");

/* ------------------------------------------------------------ codes and bits */

/* Result codes. */
enum {
    AMBREL_OK = 0,
    AMBREL_REFUSED = -1,          /* refused input */
    AMBREL_NO_PROFILE = -2,       /* no acceptable profile could be read */
    AMBREL_FOREIGN_PROFILE = -3,  /* the profile is not the maker's */
    AMBREL_MISSING_TAG = -4,      /* a colorant or white-point tag is missing */
    AMBREL_DRIVER_REFUSED = -11   /* the driver refused the settings read */
};

/* Where Ambrel_Open's characterisation came from (its source out-value). */
enum {
    AMBREL_SOURCE_FOLDER = 0,
    AMBREL_SOURCE_FILE = 1,
    AMBREL_SOURCE_DEFAULTS = 2,
    AMBREL_SOURCE_NONE = -1
};

/* Bits of statusFlags. */
enum {
    TargetOutsideGamut = 0x1,
    CctBelowRange = 0x2,
    CctAboveRange = 0x4,
    EstimateBelowRange = 0x8,
    EstimateAboveRange = 0x10
};

/* CCTAPI command 0 stores this in apiVersion. */
enum { AMBREL_API_VERSION = 0x301 };

/* CCTAPI command numbers; any other number returns AMBREL_REFUSED. */
enum {
    AMBREL_COMMAND_STORE_VERSION = 0,    /* apiVersion = AMBREL_API_VERSION */
    AMBREL_COMMAND_PREPARE_GAINS = 1,    /* warm, cool, neutral gains from the XYZ fields */
    AMBREL_COMMAND_BLEND_RAMP = 2,       /* outputRamp by strength, 0.5 warm .. 1.5 cool */
    AMBREL_COMMAND_BOOSTED_WARM = 3,     /* outputRamp: a warm white brightened by 5 % */
    AMBREL_COMMAND_BOOSTED_NEUTRAL = 4,  /* outputRamp: the neutral white brightened by 10 % */
    AMBREL_COMMAND_SELF_TEST = 9999      /* redXYZ.X = redXYZ.Y + redXYZ.Z */
};

/* ----------------------------------------------------------------- exports */

/*
 * On Windows (ambrel.dll, 32-bit) the six functions are exported under these
 * names, undecorated, as extern "C" __cdecl functions: the caller removes the
 * arguments from the stack. A host that declares them __stdcall (WINAPI), as
 * many Windows APIs are, expects the callee to do so and unbalances its own
 * stack on every call. Hosts that bind by name (GetProcAddress) must use
 * __cdecl function pointer types.
 */

/* Calls come from one thread at a time; the library takes no locks. */

/* path: a folder holding the panel's profile, or a profile file (8-bit
 * text; '\' separates folders); anything else gives the built-in defaults,
 * null no context. The library owns the context and holds one at a time:
 * the next Ambrel_Open frees the previous one. */
AMBREL_API DisplayColorContext* AMBREL_CALL Ambrel_Open(const char* path, int32_t* source);
/* Frees the context only when it is the current one; never free it yourself. */
AMBREL_API int32_t AMBREL_CALL Ambrel_Close(DisplayColorContext* context);
AMBREL_API int32_t AMBREL_CALL Ambrel_GetErrorType(void);
/* mode 0 neutral, 1 mild reader, any other strong reader. 0 sent; -11 the
 * driver refused; -1 nothing sent, the preset has no usable gains.
 * On Windows a preset goes through the maker's graphics-driver server where
 * one is registered and through GDI's device gamma ramp otherwise; a host
 * cannot tell which. Windows resets GDI ramps on display changes (mode
 * changes, hot-plug, resume): a host that wants the preset kept re-applies
 * it then. */
AMBREL_API int32_t AMBREL_CALL Ambrel_Setting(DisplayColorContext* context, int32_t mode);
AMBREL_API int32_t AMBREL_CALL Ambrel_ResetAll(void);
/* command: one of AMBREL_COMMAND_*; results stay in the record for the host. */
AMBREL_API int32_t AMBREL_CALL CCTAPI(int32_t command, DisplayColorContext* context);

#ifdef __cplusplus
}
#endif

#endif /* AMBREL_AMBREL_H */
