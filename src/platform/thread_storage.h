// Per-thread variables of the library that must be reachable without an
// allocation. In a library loaded with dlopen, thread_local data lives in
// dynamic TLS, which glibc allocates at the first use on each thread and
// aborts the process when it cannot; the initial-exec model places it in the
// static TLS block instead (a few bytes only: the block's spare room is small).
#pragma once

#if defined(__ELF__)
#  define AMBREL_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#  define AMBREL_STATIC_TLS
#endif
