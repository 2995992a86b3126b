/* Forced into every source file of the private Little CMS build (see
 * cmake/lcms2.cmake). Little CMS gives some blocks back through the global
 * context, whose handler is the C library's free(), even when a validation's
 * context allocated them from its ValidationHeap (2.19.1's dict reader, when
 * memory runs out). Its free() and realloc() calls therefore pass a route
 * the library sets, which takes the blocks that the validation heap of the
 * thread owns; Little CMS itself stays as Debian ships it. */
#ifndef AMBREL_LCMS_FREE_HOOK_H
#define AMBREL_LCMS_FREE_HOOK_H

#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Each returns 1 when it took the block (realloc: the result in *moved). */
typedef int (*AmbrelLcmsFreeRoute)(void* block);
typedef int (*AmbrelLcmsReallocRoute)(void* block, size_t size, void** moved);

/* Sets the routes; null ones leave every block to the C library. */
void ambrel_lcms2_route_frees(AmbrelLcmsFreeRoute freeRoute, AmbrelLcmsReallocRoute reallocRoute);

void ambrel_lcms2_free(void* block);
void* ambrel_lcms2_realloc(void* block, size_t size);

#ifdef __cplusplus
}
#endif

#ifndef __cplusplus
#define free ambrel_lcms2_free
#define realloc ambrel_lcms2_realloc
#endif

#endif
