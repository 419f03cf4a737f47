// Export.h
//
// KQ_API marks what leaves the shared library: the library is built with hidden visibility, so a class or function
// without it stays internal. KQ_FLAT_API adds C linkage for the flat functions and registers.
#pragma once

#define KQ_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define KQ_FLAT_API extern "C" KQ_API
#else
#define KQ_FLAT_API extern KQ_API
#endif
