/*
 * Checks that AdoptFd moves a descriptor to kFirstLinkFd or above, marks it close-on-exec, does
 * not reuse a number just closed, and passes -1 through.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/fd.h"

namespace qv::platform {
namespace {

TEST(Fd, AdoptedDescriptorsAreHighCloseOnExecAndRotate) {
  int a = AdoptFd(::open("/dev/null", O_RDONLY));
  ASSERT_GE(a, kFirstLinkFd);
  EXPECT_TRUE(fcntl(a, F_GETFD) & FD_CLOEXEC);
  CloseFd(a);
  int b = AdoptFd(::open("/dev/null", O_RDONLY));
  ASSERT_GE(b, kFirstLinkFd);
  EXPECT_NE(a, b) << "a number just closed must not come back at once";
  CloseFd(b);
  EXPECT_EQ(AdoptFd(-1), -1);
}

}  // namespace
}  // namespace qv::platform
