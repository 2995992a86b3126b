/* The version the build recorded, and the one the built library reports. */
#include <stdio.h>

#include "lcms2.h"

int main(void) {
    printf("%s %d\n", AMBREL_LCMS2_VERSION_TEXT, cmsGetEncodedCMMversion());
    return 0;
}
