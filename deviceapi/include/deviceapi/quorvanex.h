/* Quorvanex, the device API: the plain exported functions that host programs call.
 * Usable from C and C++. Texts are NUL-terminated GBK byte strings unless an export says
 * otherwise; every buffer an export writes has the size given with it here. */
#ifndef QUORVANEX_DEVICEAPI_H
#define QUORVANEX_DEVICEAPI_H

#include <stdint.h>

#include "deviceapi/device_records.h"

/* Exports are plain C functions with default visibility (stdcall on the devices' original
 * platform; Linux x86-64 has one calling convention). */
#ifdef __cplusplus
#define QUORVANEX_API(ret) extern "C" __attribute__((visibility("default"))) ret
#else
#define QUORVANEX_API(ret) __attribute__((visibility("default"))) ret
#endif

/* ---- Code pages ---------------------------------------------------------------------------
 * Code kinds: 0 = GBK text with simplified characters, 1 = GBK text with traditional
 * characters, 2 = Big5 text. The output buffer holds QV_CODE_PAGE_TEXT_SIZE bytes; it is zeroed
 * first and receives at most 1,023 bytes of text (a longer result is cut before the first
 * character that does not fit) and a NUL. Equal kinds copy the text; a pair with a kind outside
 * 0-2 leaves the output empty. Source and output may be the same buffer. A null output is left
 * alone; a null source gives an empty output. */
#define QV_CODE_GBK_SIMPLIFIED 0
#define QV_CODE_GBK_TRADITIONAL 1
#define QV_CODE_BIG5 2
#define QV_CODE_PAGE_TEXT_SIZE 1024

QUORVANEX_API(void) TransformCodePage(int32_t fromKind, int32_t toKind, const char* source, char* output);
/* From Big5 (kind 2) to `toKind`. */
QUORVANEX_API(void) TransformGB(int32_t toKind, const char* source, char* output);
/* From `fromKind` to Big5 (kind 2). The name is the one hosts link against. */
QUORVANEX_API(void) TarnsformBig5(int32_t fromKind, const char* source, char* output);

#endif /* QUORVANEX_DEVICEAPI_H */
