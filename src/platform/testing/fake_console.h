// A console for tests, fuzz targets and benches: input is one scripted byte
// stream, read exactly as a pipe would be (typed lines through '\n', keys as
// bare bytes), and the output is captured. At the end of the script every
// read reports the end of input, as a closed pipe does: the end handler, if
// one is installed, is called, and the read returns nothing.
#ifndef QUAVRIX_PLATFORM_TESTING_FAKE_CONSOLE_H_
#define QUAVRIX_PLATFORM_TESTING_FAKE_CONSOLE_H_

#include <string>
#include <vector>

#include "platform/console/console.h"

class FakeConsole : public Console {
 public:
  explicit FakeConsole(std::string script = "") : script_(std::move(script)) {}

  void write(const char* data, size_t size) override {
    if (keepOutput_) output_.append(data, size);
  }
  void clearScreen() override {
    if (keepOutput_) output_ += kClear;
  }

  // Output is formatted but not kept: for a bench, whose screens would pile
  // up, and for a fuzz target that only reads.
  void dropOutput() { keepOutput_ = false; }

  bool outputIsTerminal() const override { return terminal_; }
  // Makes the console report a terminal, as the file-text rule needs.
  void setTerminal(bool terminal) { terminal_ = terminal; }

  const std::string& output() const { return output_; }
  // The output cut at every clear: element 0 is what came before the first.
  std::vector<std::string> screens() const;
  // What the script still holds.
  std::string pending() const { return script_.substr(pos_); }
  // How many reads met the end of the script.
  int numEnds() const { return numEnds_; }

  static constexpr const char* kClear = "\x1b[H\x1b[2J";

 protected:
  bool readLine(std::string* line) override;
  int readKeyByte() override;

 private:
  // Counts a read at the end. Code that reads on and on past the end would
  // hang a test: that is a fault in the code, so it stops the run loudly.
  void atEnd();

  std::string script_;
  size_t pos_ = 0;
  std::string output_;
  bool keepOutput_ = true;
  int numEnds_ = 0;
  bool terminal_ = false;
};

#endif  // QUAVRIX_PLATFORM_TESTING_FAKE_CONSOLE_H_
