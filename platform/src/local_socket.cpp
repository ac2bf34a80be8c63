/*
 * Checks whether a Unix stream socket path has a listener by connecting to it once and closing
 * again, without sending data.
 */
#include "platform/local_socket.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "platform/fd.h"

namespace qv::platform {

LocalSocketProbe ProbeLocalStreamSocket(const std::string& path) {
  sockaddr_un address{};
  // A path that fills sun_path completely is refused too, which leaves room for the terminating
  // zero that address{} supplies.
  if (path.size() >= sizeof(address.sun_path)) return LocalSocketProbe::kPathTooLong;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  UniqueFd fd(AdoptFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)));
  if (!fd.valid()) return LocalSocketProbe::kNoSocket;
  int rc;
  do rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? LocalSocketProbe::kAnswers : LocalSocketProbe::kNoAnswer;
}

}  // namespace qv::platform
