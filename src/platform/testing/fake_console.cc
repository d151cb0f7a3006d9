/*
 * Plays scripted input to console code and cuts the captured output into screens. Lines and key
 * bytes advance the same pos_, so one script can mix them; reads past its end are counted and,
 * past a limit, abort the run.
 */
#include "platform/testing/fake_console.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Far more reads past the end than any screen makes on its way out.
constexpr int kMaxEnds = 10000;

}  // namespace

std::vector<std::string> FakeConsole::screens() const {
  std::vector<std::string> result;
  const std::string clear = kClear;
  size_t start = 0;
  for (;;) {
    size_t at = output_.find(clear, start);
    if (at == std::string::npos) {
      result.push_back(output_.substr(start));
      return result;
    }
    // Output "a", clear, "b", clear gives "a", "b" and an empty last screen.
    result.push_back(output_.substr(start, at - start));
    start = at + clear.size();
  }
}

void FakeConsole::atEnd() {
  if (++numEnds_ > kMaxEnds) {
    std::fputs("FakeConsole: reads go on past the end of the script\n", stderr);
    std::abort();
  }
}

bool FakeConsole::readLine(std::string* line) {
  if (pos_ >= script_.size()) {
    atEnd();
    return false;
  }
  size_t end = script_.find('\n', pos_);
  // The '\n' stays in the line; a last line without one runs to the script's end.
  end = end == std::string::npos ? script_.size() : end + 1;
  line->append(script_, pos_, end - pos_);
  pos_ = end;
  return true;
}

int FakeConsole::readKeyByte() {
  if (pos_ >= script_.size()) {
    atEnd();
    return -1;
  }
  // Unsigned, so that byte 0xFF reads as 255 and not as the -1 for the end.
  return static_cast<unsigned char>(script_[pos_++]);
}
