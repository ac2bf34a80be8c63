/*
 * Owns a dynamically loaded library through a move-only style handle that is closed on
 * destruction.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace qv::platform {

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

SharedLibrary SharedLibrary::Open(const std::string& path, std::string* error) {
  SharedLibrary library;
  // RTLD_NOW resolves undefined functions here, so a missing one fails the load instead of a later
  // call.
  library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle_ && error) {
    const char* text = dlerror();
    *error = text ? text : "cannot load " + path;
  }
  return library;
}

// The returned address is valid only while the library stays loaded.
void* SharedLibrary::Function(const std::string& name) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, name.c_str());
}

}  // namespace qv::platform
