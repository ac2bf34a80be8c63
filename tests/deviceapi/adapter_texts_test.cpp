// The text forms of the adapters: addresses, MAC and key texts, format hex texts, type numbers,
// edition texts and the device type suffixes.
#include <gtest/gtest.h>

#include "adapter_texts.h"

namespace qv::deviceapi {
namespace {

}  // namespace
}  // namespace qv::deviceapi
