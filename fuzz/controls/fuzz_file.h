// The controls' fuzz targets read their input as a file, as the controls do: the bytes are
// written to one file in a private temporary folder, made once per process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    std::string path = (std::filesystem::temp_directory_path() / "qv_fuzz.XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
    return std::filesystem::path(path);
  }();
  const std::filesystem::path file = folder / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file.string();
}
