// Calling convention and export markers shared by every library of the suite.
#pragma once

// The devices' host libraries historically used stdcall; on Linux x86-64 there is one
// calling convention, so the marker only documents intent.
#define QV_STDCALL

// Everything else is hidden (the build compiles with -fvisibility=hidden).
#define QV_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define QV_EXTERN_C extern "C"
#else
#define QV_EXTERN_C
#endif

// An exported plain function: QV_API(int) Name(args);
#define QV_API(ret) QV_EXTERN_C QV_EXPORT ret QV_STDCALL
