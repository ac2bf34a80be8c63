/* A C host: includes the public header, links the library and calls an export of each family. */
#include <stdio.h>
#include <string.h>

#include "deviceapi/quorvanex.h"

int main(void) {
  char out[QV_CODE_PAGE_TEXT_SIZE];
  char gb[QV_CODE_PAGE_TEXT_SIZE];
  /* Equal kinds copy; ASCII stays itself through every kind. */
  TransformCodePage(QV_CODE_GBK_SIMPLIFIED, QV_CODE_GBK_SIMPLIFIED, "abc", out);
  if (strcmp(out, "abc") != 0) return 1;
  TarnsformBig5(QV_CODE_GBK_SIMPLIFIED, "K20", out);
  TransformGB(QV_CODE_GBK_SIMPLIFIED, out, gb);
  if (strcmp(gb, "K20") != 0) return 2;
  TransformCodePage(7, QV_CODE_BIG5, "abc", out);
  if (out[0] != '\0') return 3;
  puts("quorvanex C header: ok");
  return 0;
}
