// INI files come from hosts and other programs: any bytes must read back unchanged, and a key
// set must read back as set while every other line stays as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t split = data[0] % 8;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  qv::platform::IniFile ini;
  ini.Parse(text);
  if (ini.Render() != text) __builtin_trap();

  // A section and key name taken from the input (no line breaks, brackets or '=' in them).
  std::string name;
  for (size_t i = 1; i < size && name.size() < split + 1; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c > ' ' && c != '=' && c != '[' && c != ']' && c != ';' && c != '#') name += c;
  }
  if (name.empty()) name = "k";
  ini.Set(name, name, "v1");
  if (ini.GetText(name, name, "") != "v1") __builtin_trap();
  qv::platform::IniFile again;
  again.Parse(ini.Render());
  if (again.GetText(name, name, "") != "v1" || again.Render() != ini.Render()) __builtin_trap();
  (void)again.GetBool(name, name, false);
  again.EraseSection(name);
  (void)again.Render();
  return 0;
}
