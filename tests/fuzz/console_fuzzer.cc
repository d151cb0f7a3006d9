// Console input bytes -> the typed-line reads (number, word, character), the
// discard and the key read, checked against a plain model of the same rules.
//
// Input layout: byte 0 gives the number n (0-31) of op bytes that follow;
// each op byte picks a read (low three bits) and, for a word, the buffer
// size (the rest). The remaining bytes are the typed input, read as a pipe
// delivers it: lines through '\n', keys as bare bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/testing/fake_console.h"

namespace {

int numEnds = 0;
void countEnd() { ++numEnds; }

bool isBlank(char c) { return c != '\0' && std::strchr(" \t\n\v\f\r", c); }

// The same input rules, written out separately: `pending` is the unread rest
// of the current typed line, `rest` the bytes not yet taken from the input.
struct Model {
  std::string pending;
  std::string rest;
  int numEnds = 0;

  bool fill() {
    if (!pending.empty()) return true;
    if (rest.empty()) {
      ++numEnds;
      return false;
    }
    size_t cut = rest.find('\n');
    cut = cut == std::string::npos ? rest.size() : cut + 1;
    pending = rest.substr(0, cut);
    rest.erase(0, cut);
    return true;
  }
  // Passes over blanks across lines; false at the end of the input.
  bool skipBlanks() {
    for (;;) {
      if (!fill()) return false;
      size_t i = 0;
      while (i < pending.size() && isBlank(pending[i])) ++i;
      pending.erase(0, i);
      if (!pending.empty()) return true;
    }
  }

  bool readNumber(int16_t* target) {
    if (!skipBlanks()) return false;
    size_t i = 0;
    bool negative = false;
    if (pending[0] == '+' || pending[0] == '-') {
      negative = pending[0] == '-';
      i = 1;
    }
    size_t digits = i;
    while (digits < pending.size() && pending[digits] >= '0' &&
           pending[digits] <= '9') {
      ++digits;
    }
    if (digits == i) return false;
    std::string number = pending.substr(i, digits - i);
    number.erase(0, number.find_first_not_of('0'));
    long value = number.size() > 6 ? 1000000 : std::atol(number.c_str());
    if (negative) value = -value;
    *target = static_cast<int16_t>(value > 32767    ? 32767
                                   : value < -32768 ? -32768
                                                    : value);
    pending.erase(0, digits);
    return true;
  }

  std::string readWord() {
    if (!skipBlanks()) return "";
    size_t n = 0;
    while (n < pending.size() && !isBlank(pending[n])) ++n;
    std::string word = pending.substr(0, n);
    pending.erase(0, n);
    return word;
  }

  int readChar() {
    if (!fill()) return -1;
    int c = static_cast<unsigned char>(pending[0]);
    pending.erase(0, 1);
    return c;
  }

  int readKey() {
    if (rest.empty()) {
      ++numEnds;
      return -1;
    }
    int c = static_cast<unsigned char>(rest[0]);
    rest.erase(0, 1);
    return c;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t numOps = data[0] % 32;
  if (numOps == 0) numOps = 1;
  if (1 + numOps > size) return 0;
  const uint8_t* ops = data + 1;
  const uint8_t* input = ops + numOps;
  size_t inputSize = size - 1 - numOps;

  FakeConsole con(std::string(reinterpret_cast<const char*>(input), inputSize));
  con.dropOutput();
  numEnds = 0;
  con.setEndOfInputHandler(countEnd);
  Model model;
  model.rest.assign(reinterpret_cast<const char*>(input), inputSize);

  // Every op takes at least one byte or meets the end, so this many rounds
  // reach the end of the input and a few reads past it.
  size_t rounds = inputSize + 8;
  for (size_t r = 0; r < rounds; ++r) {
    uint8_t op = ops[r % numOps];
    switch (op & 7) {
      case 0:
      case 1: {
        int16_t start = static_cast<int16_t>(op * 257);
        int16_t got = start, want = start;
        bool read = con.readNumber(&got);
        if (read != model.readNumber(&want) || got != want) abort();
        if (!read && got != start) abort();
        break;
      }
      case 2:
      case 3: {
        // An exact-size heap buffer, so a write past it is an ASan report.
        size_t bufSize = op >> 3;
        std::unique_ptr<char[]> buf(new char[bufSize]);
        std::memset(buf.get(), 'X', bufSize);
        size_t length = con.readWord(buf.get(), bufSize);
        std::string want = model.readWord();
        if (length != want.size()) abort();
        if (bufSize > 0) {
          size_t stored = strnlen(buf.get(), bufSize);
          if (stored == bufSize) abort();  // no terminator
          if (stored > length) abort();
          size_t kept = length < bufSize - 1 ? length : bufSize - 1;
          if (std::memcmp(buf.get(), want.data(), kept) != 0) abort();
          if (buf[kept] != '\0') abort();
        }
        break;
      }
      case 4:
      case 5:
        if (con.readChar() != model.readChar()) abort();
        break;
      case 6:
        con.discardInput();
        model.pending.clear();
        break;
      case 7:
        if (con.readKey() != model.readKey()) abort();
        break;
    }
    if (numEnds != model.numEnds) abort();
  }
  return 0;
}
