// The local stream-socket probe the card-format dialog uses to find a Wayland display.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/fd.h"
#include "platform/local_socket.h"

namespace qv::platform {
namespace {

// Follows one path through its states: no file, a listening socket, and a socket file left without
// a listener. The first and the last have to give the same answer, so the existence of the file
// alone proves nothing.
TEST(LocalSocketProbe, AnswersOnlyWhereSomethingListens) {
  const auto dir = std::filesystem::temp_directory_path() / ("qv_local_socket_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "display-0").string();

  EXPECT_EQ(ProbeLocalStreamSocket(path), LocalSocketProbe::kNoAnswer);  // no file at all

  UniqueFd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(server.valid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // No terminating zero is copied. The structure was zeroed above, so the path ends properly as
  // long as it is shorter than sun_path.
  std::memcpy(address.sun_path, path.data(), path.size());
  ASSERT_EQ(::bind(server.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(server.get(), 1), 0);
  EXPECT_EQ(ProbeLocalStreamSocket(path), LocalSocketProbe::kAnswers);

  server.reset();  // the file stays, nobody accepts: refused
  EXPECT_EQ(ProbeLocalStreamSocket(path), LocalSocketProbe::kNoAnswer);
  // A path as long as the whole array leaves no room for the terminating zero, and gets its own
  // result instead of being cut to a different path.
  EXPECT_EQ(ProbeLocalStreamSocket(std::string(sizeof address.sun_path, 'x')), LocalSocketProbe::kPathTooLong);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::platform
