/* Built into the private Little CMS library (cmake/lcms2.cmake), which then
 * needs nothing of ours: without routes every block goes to the C library. */
#include "lcms_free_hook.h"

#undef free
#undef realloc

static AmbrelLcmsFreeRoute freeRoute;
static AmbrelLcmsReallocRoute reallocRoute;

void ambrel_lcms2_route_frees(AmbrelLcmsFreeRoute onFree, AmbrelLcmsReallocRoute onRealloc) {
    __atomic_store_n(&freeRoute, onFree, __ATOMIC_RELEASE);
    __atomic_store_n(&reallocRoute, onRealloc, __ATOMIC_RELEASE);
}

void ambrel_lcms2_free(void* block) {
    const AmbrelLcmsFreeRoute route = __atomic_load_n(&freeRoute, __ATOMIC_ACQUIRE);
    if (block == NULL || (route != NULL && route(block))) return;
    free(block);
}

void* ambrel_lcms2_realloc(void* block, size_t size) {
    const AmbrelLcmsReallocRoute route = __atomic_load_n(&reallocRoute, __ATOMIC_ACQUIRE);
    void* moved = NULL;
    if (block != NULL && route != NULL && route(block, size, &moved)) return moved;
    return realloc(block, size);
}
