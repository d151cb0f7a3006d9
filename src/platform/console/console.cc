/*
 * Turns typed input into numbers, words, characters and keys, and sends formatted or plain text to
 * the installed console. The typed-line reads share one buffer and a position in it: fill()
 * fetches a line only once the last one is used up, so whatever one read leaves is what the next
 * one sees. Key reads bypass that buffer.
 */
#include "platform/console/console.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/platform.h"

namespace {

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Console::fill() {
  if (pos_ < line_.size()) return true;
  // readLine() appends, so the used-up line has to go first.
  line_.clear();
  pos_ = 0;
  if (readLine(&line_) && !line_.empty()) return true;
  endOfInput();
  return false;
}

void Console::endOfInput() {
  if (onEnd_ != nullptr) onEnd_();
}

bool Console::readNumber(int16_t* target) {
  // Blanks and whole empty lines are passed over, across line reads.
  for (;;) {
    if (!fill()) return false;
    while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
    if (pos_ < line_.size()) break;
  }
  // Works on a copy of the position, so a failed read such as "-x" leaves the sign unread too.
  size_t p = pos_;
  bool negative = false;
  if (line_[p] == '+' || line_[p] == '-') {
    negative = line_[p] == '-';
    ++p;
  }
  if (p >= line_.size() || !isDigit(line_[p])) return false;
  int32_t value = 0;
  // The value stops growing at 999999 at most, so int32_t cannot overflow, yet the surplus digits
  // are still consumed.
  while (p < line_.size() && isDigit(line_[p])) {
    // Saturate well above the 16-bit range, then clamp once.
    if (value < 100000) value = value * 10 + (line_[p] - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  if (value < INT16_MIN) value = INT16_MIN;
  *target = static_cast<int16_t>(value);
  pos_ = p;
  return true;
}

size_t Console::readWord(char* buf, size_t size) {
  if (size > 0) buf[0] = '\0';
  for (;;) {
    if (!fill()) return 0;
    while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
    if (pos_ < line_.size()) break;
  }
  size_t length = 0;
  while (pos_ < line_.size() && !isBlank(line_[pos_])) {
    // Written as length + 1 because size - 1 would wrap for a size of 0. Characters that don't fit
    // are still taken and counted.
    if (length + 1 < size) buf[length] = line_[pos_];
    ++length;
    ++pos_;
  }
  if (size > 0) buf[length < size ? length : size - 1] = '\0';
  return length;
}

int Console::readChar() {
  if (!fill()) return -1;
  // Without the cast a byte of 0xFF could come out as -1, the end of input.
  return static_cast<unsigned char>(line_[pos_++]);
}

std::string Console::restOfLine() const {
  if (pos_ >= line_.size()) return "";
  std::string rest = line_.substr(pos_);
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) {
    rest.pop_back();
  }
  return rest;
}

void Console::discardInput() {
  line_.clear();
  pos_ = 0;
  flushTypeAhead();
}

int Console::readKey() {
  int key = readKeyByte();
  if (key < 0) endOfInput();
  return key;
}

void cprintf(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so formatting a longer text again needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    console().write(small, n);
  } else {
    std::vector<char> big(n + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    console().write(big.data(), n);
  }
  va_end(again);
}

void cputs(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  console().write(text, n);
}

void cputsTyped(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  console().writeTyped(text, n);
}
