#include "platform/console/windows_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Standard input and output are pipes for the guard's lifetime: the script
// is in the input pipe, and what the console wrote can be read back.
class PipedStdio {
 public:
  explicit PipedStdio(const std::string& script) {
    oldIn_ = GetStdHandle(STD_INPUT_HANDLE);
    oldOut_ = GetStdHandle(STD_OUTPUT_HANDLE);
    CreatePipe(&inRead_, &inWrite_, nullptr, 0);
    CreatePipe(&outRead_, &outWrite_, nullptr, 1 << 16);
    DWORD put = 0;
    WriteFile(inWrite_, script.data(), static_cast<DWORD>(script.size()), &put,
              nullptr);
    CloseHandle(inWrite_);
    SetStdHandle(STD_INPUT_HANDLE, inRead_);
    SetStdHandle(STD_OUTPUT_HANDLE, outWrite_);
  }
  ~PipedStdio() {
    SetStdHandle(STD_INPUT_HANDLE, oldIn_);
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut_);
    CloseHandle(inRead_);
    CloseHandle(outRead_);
    if (outWrite_ != nullptr) CloseHandle(outWrite_);
  }
  // Everything written, once the console is gone.
  std::string output() {
    CloseHandle(outWrite_);
    outWrite_ = nullptr;
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(outRead_, buf, sizeof buf, &got, nullptr) && got > 0) {
      out.append(buf, got);
    }
    return out;
  }

 private:
  HANDLE oldIn_, oldOut_;
  HANDLE inRead_ = nullptr, inWrite_ = nullptr;
  HANDLE outRead_ = nullptr, outWrite_ = nullptr;
};

// On pipes the bytes go in and out unchanged and the screen is cleared with
// the same bytes as on POSIX, so the output matches the POSIX program's.
TEST(WindowsConsole, PipesCarryBytesAsTheyAre) {
  PipedStdio stdio("12 rest\r\nword\nkz");
  {
    WindowsConsole con;
    EXPECT_FALSE(con.outputIsTerminal());
    int16_t n = 0;
    EXPECT_TRUE(con.readNumber(&n));
    EXPECT_EQ(n, 12);
    con.discardInput();
    char word[8];
    EXPECT_EQ(con.readWord(word, sizeof word), 4u);
    EXPECT_STREQ(word, "word");
    con.discardInput();
    EXPECT_EQ(con.readKey(), 'k');
    EXPECT_EQ(con.readKey(), 'z');
    EXPECT_EQ(con.readKey(), -1);  // the end of the pipe
    con.write("A\x1b\x80\xe9\t\n", 6);
    con.clearScreen();
    con.write("B", 1);
  }
  EXPECT_EQ(stdio.output(), std::string("A\x1b\x80\xe9\t\n\x1b[H\x1b[2JB"));
}

}  // namespace
