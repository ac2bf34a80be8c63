// Unix-domain stream sockets: whether a local service (a display server) answers at a path.
#pragma once
#include <string>

namespace qv::platform {

enum class LocalSocketProbe {
  kAnswers,      // a connection was made (and closed again)
  kPathTooLong,  // the path does not fit a socket address
  kNoSocket,     // no socket could be opened
  kNoAnswer,     // nothing accepts connections at the path
};

// Connects to the stream socket at `path` and closes the connection at once.
LocalSocketProbe ProbeLocalStreamSocket(const std::string& path);

}  // namespace qv::platform
