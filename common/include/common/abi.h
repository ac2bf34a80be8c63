// Calling convention and export markers shared by every library of the suite.
#pragma once

// The devices' host libraries historically used stdcall; on Linux x86-64 there is one
// calling convention, so the marker only documents intent.
#define QV_STDCALL

#if defined(QV_BUILDING_LIBRARY)
#define QV_EXPORT __attribute__((visibility("default")))
#else
#define QV_EXPORT
#endif

#ifdef __cplusplus
#define QV_EXTERN_C extern "C"
#else
#define QV_EXTERN_C
#endif

// An exported plain function: QV_API(int) Name(args);
#define QV_API(ret) QV_EXTERN_C QV_EXPORT ret QV_STDCALL
