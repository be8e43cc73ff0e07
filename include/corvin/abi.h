/* Helpers shared by the public headers: C linkage guards and layout checks that work in C11 and C++. */
#ifndef CORVIN_ABI_H
#define CORVIN_ABI_H

#ifdef __cplusplus
#define CORVIN_EXTERN_C_BEGIN extern "C" {
#define CORVIN_EXTERN_C_END }
#define CORVIN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define CORVIN_EXTERN_C_BEGIN
#define CORVIN_EXTERN_C_END
#define CORVIN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#endif
