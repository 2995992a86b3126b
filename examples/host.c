/*
 * host.c - a minimal C host of the Ambrel library.
 *
 * Opens a context (on the folder or profile named by the first argument, or
 * on the built-in defaults), reads the record by its fields, asks CCTAPI for
 * a slightly warm ramp and prints a few of its entries.
 */
#include <stdio.h>

#include <ambrel/ambrel.h>

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "";
    int32_t source = AMBREL_SOURCE_NONE;
    DisplayColorContext* context = Ambrel_Open(path, &source);
    if (context == NULL) {
        fprintf(stderr, "host: no context\n");
        return 1;
    }
    printf("source %d, last load %d\n", (int)source, (int)Ambrel_GetErrorType());
    printf("warm gains %.6f %.6f %.6f\n", context->warmGains.red, context->warmGains.green,
           context->warmGains.blue);

    CCTAPI(0, context);
    printf("apiVersion %d\n", (int)context->apiVersion);

    context->strength = 0.75;
    if (CCTAPI(2, context) != AMBREL_OK) {
        fprintf(stderr, "host: strength refused\n");
        Ambrel_Close(context);
        return 1;
    }
    printf("outputRamp entry 255: %u %u %u\n", (unsigned)context->outputRamp.plane[0][255],
           (unsigned)context->outputRamp.plane[1][255], (unsigned)context->outputRamp.plane[2][255]);
    printf("statusFlags %d\n", (int)context->statusFlags);

    Ambrel_Close(context);
    return 0;
}
