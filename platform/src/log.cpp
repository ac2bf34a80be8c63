/*
 * Appends CRLF-ended lines to log files and formats local timestamps for them. AppendErrorInfo
 * joins the two: it puts a timestamp and a fixed tag before the text and hands the line to
 * AppendLine, which opens and closes the file for that one line under a process-wide lock.
 */
#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "platform/settings.h"

namespace qv::platform {
namespace {
std::mutex g_log_mutex;  // keeps lines of concurrent writers whole

void Put2(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}
}  // namespace

bool AppendLine(const std::filesystem::path& file, std::string_view text) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string line(text);
  line += "\r\n";
  std::lock_guard lock(g_log_mutex);
  // O_APPEND places each write at the current end of the file, even when another process has added
  // to it meanwhile.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as failure, since retrying it could loop forever.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close() can report a write error that was delayed until then.
  if (::close(fd) != 0) ok = false;
  return ok;
}

std::tm LocalTime(std::chrono::system_clock::time_point t) {
  struct Converted {
    bool valid = false;
    std::time_t second = 0;
    std::tm tm{};
  };
  // Remembers the last converted second per thread, so lines written within one second share a
  // single localtime_r call and need no lock.
  thread_local Converted last;
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  if (!last.valid || last.second != tt) {
    std::tm tm{};
    localtime_r(&tt, &tm);
    last.tm = tm;
    last.second = tt;
    last.valid = true;
  }
  return last.tm;
}

std::string FormatTimestamp(std::chrono::system_clock::time_point t) {
  const std::tm tm = LocalTime(t);
  std::string out;
  out.reserve(19);
  int year = tm.tm_year + 1900;
  // Put2 keeps two digits, so the year goes out in halves: 2024 as 20 and 24.
  Put2(out, year / 100);
  Put2(out, year % 100);
  out.push_back('-');
  Put2(out, tm.tm_mon + 1);
  out.push_back('-');
  Put2(out, tm.tm_mday);
  out.push_back(' ');
  Put2(out, tm.tm_hour);
  out.push_back(':');
  Put2(out, tm.tm_min);
  out.push_back(':');
  Put2(out, tm.tm_sec);
  return out;
}

std::string Timestamp() { return FormatTimestamp(std::chrono::system_clock::now()); }

bool AppendErrorInfo(const std::string& file_name, std::string_view text) {
  std::string line = Timestamp();
  line += " Error_Info:  ";
  line += text;
  return AppendLine(LogDir() / file_name, line);
}

}  // namespace qv::platform
