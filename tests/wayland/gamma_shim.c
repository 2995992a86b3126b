/*
 * Preloaded into a wlroots compositor on its headless backend, which has no
 * gamma: gives its outputs a gamma size and records every gamma table a
 * commit carries, so a test reads back what a client put on each output.
 *
 *   AMBREL_GAMMA_RECORDS   the folder of the records: one file per output,
 *                          named after it, holding "gamma N\n" and then the
 *                          3 x N little-endian 16-bit entries (red, green,
 *                          blue), or "reset\n" when a commit cleared the
 *                          table. Each is written aside and renamed into
 *                          place, so a reader sees a whole table.
 *
 * Gamma sizes: HEADLESS-1 256, HEADLESS-2 1024, HEADLESS-3 4096, any other
 * output 256.
 *
 * The gamma bit is taken out of each test and commit before the real call,
 * so the headless backend accepts the rest of the state; a table is
 * recorded once the commit that carried it has succeeded.
 *
 * Interposition: the calls come from the compositor (sway's renderer; sway
 * 1.10's and labwc's commit of a scene's state) and from inside libwlroots
 * (the gamma-control protocol asks the output's size when a client takes a
 * control, and 0.15 tests the table when it arrives). Debian's libwlroots is
 * linked without -Bsymbolic, so its calls to its own exported functions go
 * through its PLT and reach the shim as well: seen with bookworm's sway 1.7
 * (wlroots 0.15) and trixie's sway 1.10 and labwc 0.8 (wlroots 0.18), whose
 * controls fail without the shim and take tables with it.
 */
#define _GNU_SOURCE
#define WLR_USE_UNSTABLE

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <wlr/types/wlr_output.h>
#include <wlr/version.h>

#if WLR_VERSION_MAJOR != 0 || (WLR_VERSION_MINOR != 15 && WLR_VERSION_MINOR < 17)
#error "the gamma shim knows wlroots 0.15 and 0.17 onwards"
#endif

#define SHIM_EXPORT __attribute__((visibility("default")))

static void *real(const char *name) {
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "gamma shim: %s not found after the shim: %s\n", name, dlerror());
        abort();
    }
    return f;
}

SHIM_EXPORT size_t wlr_output_get_gamma_size(struct wlr_output *output) {
    static const char prefix[] = "HEADLESS-";
    const char *name = output && output->name ? output->name : "";
    if (strncmp(name, prefix, sizeof prefix - 1) == 0) {
        const char *number = name + sizeof prefix - 1;
        if (strcmp(number, "1") == 0) return 256;
        if (strcmp(number, "2") == 0) return 1024;
        if (strcmp(number, "3") == 0) return 4096;
    }
    return 256;
}

/* An output's name as a file name: anything but [A-Za-z0-9_.-] becomes '_',
 * and a leading '.' too, so a name never leaves the folder. */
static void file_name(const char *name, char *out, size_t size) {
    size_t i = 0;
    for (; name[i] && i + 1 < size; ++i) {
        char c = name[i];
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-' || (c == '.' && i > 0);
        out[i] = plain ? c : '_';
    }
    out[i] = '\0';
    if (i == 0) snprintf(out, size, "_");
}

static bool write_all(FILE *f, const void *bytes, size_t size) {
    return size == 0 || fwrite(bytes, 1, size, f) == size;
}

static void record(struct wlr_output *output, const uint16_t *lut, size_t size) {
    const char *folder = getenv("AMBREL_GAMMA_RECORDS");
    if (!folder || !*folder) return;
    char name[128];
    file_name(output->name ? output->name : "", name, sizeof name);
    char path[PATH_MAX], aside[PATH_MAX];
    if (snprintf(path, sizeof path, "%s/%s", folder, name) >= (int)sizeof path ||
        snprintf(aside, sizeof aside, "%s/.%s.%ld", folder, name, (long)getpid()) >=
            (int)sizeof aside) {
        fprintf(stderr, "gamma shim: the record's path is too long\n");
        return;
    }
    FILE *f = fopen(aside, "wb");
    if (!f) {
        fprintf(stderr, "gamma shim: cannot write %s: %s\n", aside, strerror(errno));
        return;
    }
    bool ok;
    if (lut && size > 0) {
        ok = fprintf(f, "gamma %zu\n", size) > 0;
        for (size_t i = 0; ok && i < 3 * size; ++i) {
            unsigned char le[2] = {(unsigned char)(lut[i] & 0xff), (unsigned char)(lut[i] >> 8)};
            ok = write_all(f, le, sizeof le);
        }
    } else {
        ok = fputs("reset\n", f) >= 0;
    }
    ok = (fclose(f) == 0) && ok;
    if (!ok || rename(aside, path) != 0) {
        fprintf(stderr, "gamma shim: cannot record %s's gamma in %s\n", name, path);
        unlink(aside);
    }
}

#if WLR_VERSION_MINOR == 15

/* 0.15: the state is the output's own pending one. A test leaves it as it
 * was; a commit commits the rest and records the table. */
SHIM_EXPORT bool wlr_output_test(struct wlr_output *output) {
    static bool (*next)(struct wlr_output *);
    if (!next) next = (bool (*)(struct wlr_output *))real("wlr_output_test");
    uint32_t gamma = output->pending.committed & WLR_OUTPUT_STATE_GAMMA_LUT;
    output->pending.committed &= ~gamma;
    bool ok = next(output);
    output->pending.committed |= gamma;
    return ok;
}

SHIM_EXPORT bool wlr_output_commit(struct wlr_output *output) {
    static bool (*next)(struct wlr_output *);
    if (!next) next = (bool (*)(struct wlr_output *))real("wlr_output_commit");
    struct wlr_output_state *pending = &output->pending;
    if (!(pending->committed & WLR_OUTPUT_STATE_GAMMA_LUT)) return next(output);
    /* The table is taken out of the pending state, which the commit clears
     * but frees the table of only under the bit taken out; it is recorded
     * once the rest has been committed. */
    uint16_t *lut = pending->gamma_lut;
    size_t size = pending->gamma_lut_size;
    pending->committed &= ~WLR_OUTPUT_STATE_GAMMA_LUT;
    pending->gamma_lut = NULL;
    pending->gamma_lut_size = 0;
    bool ok = next(output);
    if (ok) record(output, lut, size);
    free(lut);
    return ok;
}

#else

/* 0.17 onwards: the caller's state is const; the real call gets a copy
 * without the gamma bit (the table stays the caller's to free). */
SHIM_EXPORT bool wlr_output_test_state(struct wlr_output *output,
                                       const struct wlr_output_state *state) {
    static bool (*next)(struct wlr_output *, const struct wlr_output_state *);
    if (!next)
        next = (bool (*)(struct wlr_output *, const struct wlr_output_state *))real(
            "wlr_output_test_state");
    struct wlr_output_state copy = *state;
    copy.committed &= ~WLR_OUTPUT_STATE_GAMMA_LUT;
    return next(output, &copy);
}

SHIM_EXPORT bool wlr_output_commit_state(struct wlr_output *output,
                                         const struct wlr_output_state *state) {
    static bool (*next)(struct wlr_output *, const struct wlr_output_state *);
    if (!next)
        next = (bool (*)(struct wlr_output *, const struct wlr_output_state *))real(
            "wlr_output_commit_state");
    struct wlr_output_state copy = *state;
    copy.committed &= ~WLR_OUTPUT_STATE_GAMMA_LUT;
    bool ok = next(output, &copy);
    /* Recorded once the rest has been committed. */
    if (ok && (state->committed & WLR_OUTPUT_STATE_GAMMA_LUT))
        record(output, state->gamma_lut, state->gamma_lut_size);
    return ok;
}

#endif
