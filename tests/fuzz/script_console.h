// A console for the fuzz targets: scripted input read as a pipe delivers it
// (typed lines through '\n', keys as bare bytes), output kept screen by
// screen as clearScreen() cuts it. At the end of the script reads report
// end of input and the end handler, if any, is called and returns.
#ifndef QUAVRIX_TESTS_FUZZ_SCRIPT_CONSOLE_H_
#define QUAVRIX_TESTS_FUZZ_SCRIPT_CONSOLE_H_

#include <string>
#include <vector>

#include "platform/console/console.h"

class ScriptConsole : public Console {
 public:
  explicit ScriptConsole(std::string script) : script_(std::move(script)) {
    screens_.emplace_back();
  }

  void write(const char* data, size_t size) override {
    screens_.back().append(data, size);
  }
  void clearScreen() override { screens_.emplace_back(); }

  // screens()[0] is what came before the first clear.
  const std::vector<std::string>& screens() const { return screens_; }
  bool consumed() const { return pos_ >= script_.size(); }

 protected:
  bool readLine(std::string* line) override {
    if (pos_ >= script_.size()) return false;
    size_t end = script_.find('\n', pos_);
    end = end == std::string::npos ? script_.size() : end + 1;
    line->append(script_, pos_, end - pos_);
    pos_ = end;
    return true;
  }
  int readKeyByte() override {
    if (pos_ >= script_.size()) return -1;
    return static_cast<unsigned char>(script_[pos_++]);
  }

 private:
  std::string script_;
  size_t pos_ = 0;
  std::vector<std::string> screens_;
};

#endif  // QUAVRIX_TESTS_FUZZ_SCRIPT_CONSOLE_H_
