// A shared library loaded at run time and the addresses of its functions, found by name.
#pragma once
#include <string>

namespace qv::platform {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library at `path` (a bare file name is searched for as the loader does), with all
  // its symbols resolved at once. On failure the object holds none and `error` the loader's text.
  static SharedLibrary Open(const std::string& path, std::string* error);

  bool loaded() const { return handle_ != nullptr; }
  // The address of the function `name`, nullptr when the library has none.
  void* Function(const std::string& name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace qv::platform
