#include "platform/launch/windows_launcher.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <strings.h>

#include <vector>

#include "platform/windows_unicode.h"

namespace {

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// While the program runs Ctrl-C and Ctrl-Break are its own: this process
// passes them over. Other events (a closed window) go on to the console's
// handler.
BOOL WINAPI passOverInterrupts(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

class IgnoreInterrupts {
 public:
  IgnoreInterrupts() { SetConsoleCtrlHandler(passOverInterrupts, TRUE); }
  ~IgnoreInterrupts() { SetConsoleCtrlHandler(passOverInterrupts, FALSE); }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;
};

int waitFor(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  const BOOL got = GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return got ? static_cast<int>(code & 0x7fffffff) : kLaunchFailed;
}

int createAndWait(const std::wstring& exe, std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  IgnoreInterrupts guard;
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      0, nullptr, nullptr, &startup, &info)) {
    return kLaunchFailed;
  }
  CloseHandle(info.hThread);
  return waitFor(info.hProcess);
}

// Where Windows registers winamp.exe for its Run box: per user, then for
// the machine (the key is the same for 32-bit and 64-bit programs).
std::wstring registeredWinamp() {
  constexpr wchar_t kKey[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\winamp.exe";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY key;
    if (RegOpenKeyExW(root, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
      continue;
    }
    wchar_t value[MAX_PATH + 2] = {};
    DWORD type = 0;
    DWORD size = sizeof value - sizeof(wchar_t);  // room for a terminator
    const LSTATUS got = RegQueryValueExW(key, nullptr, nullptr, &type,
                                         reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (got != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
      continue;
    }
    std::wstring path(value);
    if (type == REG_EXPAND_SZ) {
      wchar_t expanded[MAX_PATH];
      const DWORD n =
          ExpandEnvironmentStringsW(path.c_str(), expanded, MAX_PATH);
      if (n == 0 || n > MAX_PATH) continue;
      path = expanded;
    }
    // Installers may write the path in quotes.
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') {
      path = path.substr(1, path.size() - 2);
    }
    if (!path.empty() && isFile(path)) return path;
  }
  return std::wstring();
}

// Winamp at the fixed path, else where its installer puts it (8.3 names are
// not made on most volumes, so the fixed path may not lead there), else
// where Windows has it registered. Empty when there is none.
std::wstring findWinamp() {
  for (const char* candidate : {kPlayerPath, WindowsLauncher::kPlayerInstalled,
                                WindowsLauncher::kPlayerFallback}) {
    if (isFile(wideFromUtf8(candidate))) return wideFromUtf8(candidate);
  }
  return registeredWinamp();
}

// The song opened by the program associated with its type.
int openAndWait(const std::wstring& song) {
  SHELLEXECUTEINFOW exec = {};
  exec.cbSize = sizeof exec;
  exec.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  exec.lpFile = song.c_str();
  exec.nShow = SW_SHOWNORMAL;
  IgnoreInterrupts guard;
  if (!ShellExecuteExW(&exec)) {
    // No program for the type, or none where the association points.
    const INT_PTR why = reinterpret_cast<INT_PTR>(exec.hInstApp);
    return why == SE_ERR_NOASSOC || why == SE_ERR_ASSOCINCOMPLETE ||
                   GetLastError() == ERROR_NO_ASSOCIATION
               ? kLaunchNoProgram
               : kLaunchFailed;
  }
  // A program already running may take the song over: nothing to wait for.
  if (exec.hProcess == nullptr) return 0;
  return waitFor(exec.hProcess);
}

}  // namespace

void appendQuoted(const std::wstring& arg, std::wstring* commandLine) {
  commandLine->push_back(L'"');
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    commandLine->append(backslashes, L'\\');
    backslashes = 0;
    commandLine->push_back(c);
  }
  // Before the closing quote every backslash is doubled.
  commandLine->append(backslashes * 2, L'\\');
  commandLine->push_back(L'"');
}

bool WindowsLauncher::findProgram(const char* program, std::string* hostPath) {
  hostPath->clear();
  if (program == nullptr || strcasecmp(program, kPlayerPath) != 0) {
    return false;
  }
  const std::wstring exe = findWinamp();
  if (exe.empty()) return false;
  *hostPath = utf8FromWide(exe);
  return true;
}

int WindowsLauncher::spawnWait(const char* program, const LaunchArg* args,
                               int numArgs) {
  if (program == nullptr) return kLaunchNoProgram;
  // The arguments after argument 0, path arguments as long host paths.
  std::vector<std::wstring> rest;
  std::vector<bool> quote;
  int numPaths = 0;
  for (int i = 1; i < numArgs; ++i) {
    const char* text = args[i].text ? args[i].text : "";
    std::string host;
    if (args[i].isPath && disk_->hostPath(text, &host)) {
      rest.push_back(wideFromUtf8(host));
      quote.push_back(true);
      ++numPaths;
    } else {
      rest.push_back(wideFromUtf8(text));
      // A switch such as "/add" goes bare, as players expect to see it.
      quote.push_back(rest.back().empty() ||
                      rest.back().find_first_of(L" \t\"") !=
                          std::wstring::npos);
    }
  }

  std::wstring exe;
  std::wstring arg0;
  if (strcasecmp(program, kPlayerPath) == 0) {
    exe = findWinamp();
    if (exe.empty()) {
      if (rest.size() == 1 && numPaths == 1) return openAndWait(rest[0]);
      return kLaunchNoProgram;
    }
    arg0 = exe;
  } else {
    std::string host;
    if (!disk_->hostPath(program, &host)) return kLaunchNoProgram;
    exe = wideFromUtf8(host);
    if (!isFile(exe)) return kLaunchFailed;
    arg0 = wideFromUtf8(numArgs > 0 && args[0].text ? args[0].text : program);
  }
  std::wstring commandLine;
  appendQuoted(arg0, &commandLine);
  for (size_t i = 0; i < rest.size(); ++i) {
    commandLine.push_back(L' ');
    if (quote[i]) {
      appendQuoted(rest[i], &commandLine);
    } else {
      commandLine += rest[i];
    }
  }
  return createAndWait(exe, std::move(commandLine));
}
