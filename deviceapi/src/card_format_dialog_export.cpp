// ShowCardFormatSetup: the card-format dialog lives in a Qt library of its own, loaded on the
// first call, so hosts that never show it load no GUI toolkit.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "common/guard.h"
#include "deviceapi/quorvanex.h"
#include "library_state.h"

namespace qv::deviceapi {
namespace {

constexpr const char* kDialogLibrary = "libQuorvanexCardFormat.so";
constexpr int32_t kReasonSize = 512;

using RunDialog = int32_t(char* why, int32_t why_size);

// Beside this library; a program that has the device API linked in finds it on its search path.
std::string DialogLibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ShowCardFormatSetup), &info) != 0 && info.dli_fname != nullptr) {
    const std::filesystem::path beside = std::filesystem::path(info.dli_fname).parent_path() / kDialogLibrary;
    if (std::filesystem::exists(beside)) return beside.string();
  }
  return kDialogLibrary;
}

// Looked up once; the library stays loaded (a GUI toolkit cannot be unloaded safely).
RunDialog* DialogEntry(std::string* failure) {
  static std::string load_failure;
  static RunDialog* const entry = []() -> RunDialog* {
    void* library = dlopen(DialogLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = dlerror();
      load_failure = error != nullptr ? error : "unknown dlopen failure";
      return nullptr;
    }
    auto* run = reinterpret_cast<RunDialog*>(dlsym(library, "QvRunCardFormatDialog"));
    if (run == nullptr) load_failure = "the dialog library has no QvRunCardFormatDialog";
    return run;
  }();
  *failure = load_failure;
  return entry;
}

void ShowDialog() {
  std::string failure;
  RunDialog* run = DialogEntry(&failure);
  if (run == nullptr) {
    WriteErrorLog("ShowCardFormatSetup: the card-format dialog cannot be loaded: " + failure);
    return;
  }
  char why[kReasonSize] = {};
  if (run(why, kReasonSize) != 0) WriteErrorLog(std::string("ShowCardFormatSetup: window not shown: ") + why);
}

}  // namespace
}  // namespace qv::deviceapi

QUORVANEX_API(void) ShowCardFormatSetup(void) { qv::Guarded([] { qv::deviceapi::ShowDialog(); }); }
