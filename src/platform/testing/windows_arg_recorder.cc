// A stand-in program for the Windows launch tests and for Winamp. It writes
// its command line as it got it, then each argument as the system splits it,
// one per line in UTF-8, to the file beside itself named after it plus
// ".txt", and exits with status 7.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* wide) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) {
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  }
  return out;
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  const std::wstring record = std::wstring(self) + L".txt";
  const wchar_t* line = GetCommandLineW();
  std::string text = utf8(line) + "\n";
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line, &argc);
  for (int i = 0; argv != nullptr && i < argc; ++i)
    text += utf8(argv[i]) + "\n";
  HANDLE out =
      CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 3;
  DWORD put;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
  CloseHandle(out);
  return 7;
}
