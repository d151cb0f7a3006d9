// Files noted while they are being written, removed when the console window
// closes or Ctrl-C ends the program. Called from the console's control
// handler, which Windows runs on a thread of its own: a lock guards the list.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/disk/part_files.h"
#include "platform/windows_unicode.h"

namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}

std::vector<std::string>& noted() {
  static std::vector<std::string> paths;
  return paths;
}

}  // namespace

void notePartFile(const std::string& hostPath) {
  std::lock_guard<std::mutex> hold(lock());
  noted().push_back(hostPath);
}

void forgetPartFile(const std::string& hostPath) {
  std::lock_guard<std::mutex> hold(lock());
  std::vector<std::string>& paths = noted();
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == hostPath) {
      paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void removePartFiles() {
  std::lock_guard<std::mutex> hold(lock());
  for (const std::string& path : noted()) {
    DeleteFileW(wideFromUtf8(path).c_str());
  }
  noted().clear();
}
