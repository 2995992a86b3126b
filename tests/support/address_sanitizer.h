// Whether this test program runs under AddressSanitizer, which holds freed
// memory in quarantine and so grows the resident set by design.
#pragma once

// gcc says __SANITIZE_ADDRESS__; clang answers __has_feature instead.
#if defined(__SANITIZE_ADDRESS__)
#  define AMBREL_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define AMBREL_TEST_UNDER_ASAN 1
#  endif
#endif
#ifndef AMBREL_TEST_UNDER_ASAN
#  define AMBREL_TEST_UNDER_ASAN 0
#endif
