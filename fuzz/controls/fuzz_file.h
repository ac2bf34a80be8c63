// The controls' fuzz targets read their input as a file, as the controls do: the bytes are
// written to one file in a private temporary folder, made once per process and removed at its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  static std::filesystem::path folder;
  if (folder.empty()) {
    std::string path = (std::filesystem::temp_directory_path() / "qv_fuzz.XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
    folder = path;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  }
  const std::filesystem::path file = folder / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file.string();
}
