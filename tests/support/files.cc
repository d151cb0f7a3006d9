/*
 * Moves whole files in and out of strings, in binary mode so that bytes stay as they are, and
 * reshapes paths and listings.
 */
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status looks at the link itself, not its target, and the error code keeps a failed
  // lookup from throwing.
  return std::filesystem::exists(
      std::filesystem::symlink_status(path, ignored));
}

std::string dosPath(const std::string& host) {
  std::string dos = "C:" + host;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

std::vector<std::string> splitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0, at;
  while ((at = text.find(separator, start)) != std::string::npos) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  // What follows the last separator is a part even when empty: "a," split on a comma gives "a" and
  // "".
  parts.push_back(text.substr(start));
  return parts;
}
