#include "platform/disk/bytes_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The stream rules the playing time relies on, as a file stream keeps them:
// a seek past the end is allowed and reads nothing, a seek before the start
// fails and leaves the position, reads stop at the end.
TEST(BytesFile, SeeksAndReadsAsAFileStreamDoes) {
  const std::string text = "0123456789";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  BytesFile file(bytes, text.size(), nullptr);
  char buf[8] = {};
  EXPECT_EQ(file.read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_TRUE(file.seek(-3, Whence::kEnd));
  EXPECT_EQ(file.tell(), 7);
  EXPECT_EQ(file.read(buf, 8), 3u);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(file.getc(), -1);
  EXPECT_FALSE(file.seek(-11, Whence::kEnd));
  EXPECT_EQ(file.tell(), 10);
  EXPECT_TRUE(file.seek(2, Whence::kSet));
  EXPECT_TRUE(file.seek(3, Whence::kCur));
  EXPECT_EQ(file.getc(), '5');
  EXPECT_TRUE(file.seek(100, Whence::kSet));
  EXPECT_EQ(file.read(buf, 1), 0u);
  EXPECT_EQ(file.tell(), 100);
  EXPECT_EQ(file.write("x", 1), 0u);  // read only
}

}  // namespace
