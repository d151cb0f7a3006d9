#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/legacy_text.h"
#include "platform/stream/windows_output.h"
#include "platform/testing/scoped_temp_dir.h"
#include "platform/windows_unicode.h"

namespace {

namespace fs = std::filesystem;

std::wstring longPathOf(const std::string& path) {
  wchar_t full[MAX_PATH];
  const DWORD n = GetLongPathNameW(wideFromUtf8(path).c_str(), full, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(full, n) : std::wstring();
}

// A name the ANSI code page holds stays as it is; one it cannot hold becomes
// the 8.3 path of the same file, in characters it holds.
TEST(LegacyHostPath, ThePathItselfOrItsShortPath) {
  if (GetACP() == CP_UTF8) GTEST_SKIP() << "the ANSI code page is UTF-8";
  ScopedTempDir tmp;
  const std::string held = tmp.file("Caf\xc3\xa9 del Mar.mp3");
  const std::string beyond = tmp.file("\xce\xa9mega \xe6\x97\xa5.mp3");
  for (const std::string& path : {held, beyond}) {
    std::ofstream(fs::path(wideFromUtf8(path)), std::ios::binary) << "x";
  }
  std::string got;
  ASSERT_TRUE(legacyHostPath(held, &got));
  EXPECT_EQ(got, held);

  ASSERT_TRUE(legacyHostPath(beyond, &got));
  EXPECT_NE(got, beyond);
  for (char c : got) EXPECT_GE(c, 0) << got;  // ASCII, as 8.3 names are
  EXPECT_EQ(longPathOf(got), longPathOf(beyond));

  // No file, no short path.
  EXPECT_FALSE(legacyHostPath(tmp.file("\xce\xa9 gone.mp3"), &got));
}

// Standard output made a pipe, and what a WindowsOutput wrote to it.
std::string writtenThrough(bool legacy,
                           std::initializer_list<std::string> pieces) {
  HANDLE read, write;
  EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 1 << 16));
  const HANDLE old = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, write);
  {
    WindowsOutput out(1, legacy);
    for (const std::string& piece : pieces) {
      out.write(piece);
      out.flush();  // each piece sent on its own, split characters too
    }
  }
  SetStdHandle(STD_OUTPUT_HANDLE, old);
  CloseHandle(write);
  std::string got;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) {
    got.append(buf, n);
  }
  CloseHandle(read);
  return got;
}

// Legacy text reaches a pipe in the ANSI code page, '?' for what it lacks,
// though a character's bytes come in two writes; other text as it is.
TEST(WindowsOutput, LegacyTextInTheAnsiCodePageOnAPipe) {
  if (GetACP() != 1252) GTEST_SKIP() << "expects code page 1252";
  const auto pieces = {std::string("Caf\xc3"), std::string("\xa9 \xce"),
                       std::string("\xa9 \xe2\x82\xac\n")};
  EXPECT_EQ(writtenThrough(true, pieces), "Caf\xe9 ? \x80\n");
  EXPECT_EQ(writtenThrough(false, pieces),
            "Caf\xc3\xa9 \xce\xa9 \xe2\x82\xac\n");
}

}  // namespace
