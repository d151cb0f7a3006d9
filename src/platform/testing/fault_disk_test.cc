#include "platform/testing/fault_disk.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/memory_disk.h"

// The doubles other tests rely on to show a fault: if one of them failed to
// inject it, those tests would pass without testing anything.
TEST(FaultDisk, WritesStopWhereTheRoomEndsAndSayWhy) {
  MemoryDisk memory;
  FaultDisk disk(&memory);
  disk.writing.writeRoom = 5;
  disk.writing.error = PlatformError::kNoSpace;
  std::unique_ptr<File> a = disk.open("A.QVX", OpenMode::kWrite);
  std::unique_ptr<File> b = disk.open("B.QVX", OpenMode::kWrite);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->write("abc", 3), 3u);
  EXPECT_EQ(a->lastError(), PlatformError::kNone);
  EXPECT_EQ(b->write("defg", 4), 2u);  // the room is the disk's, shared
  EXPECT_EQ(b->lastError(), PlatformError::kNoSpace);
  EXPECT_TRUE(a->close());
  EXPECT_FALSE(b->close());
  EXPECT_EQ(memory.file("a.qvx"), "abc");
  EXPECT_EQ(memory.file("b.qvx"), "de");
}

TEST(FaultDisk, ReadsSeeksOpensAndRenamesFailAsAsked) {
  MemoryDisk memory;
  memory.file("TEMP.QVX") = "0123456789";
  FaultDisk disk(&memory);
  disk.reading.readRoom = 4;
  std::unique_ptr<File> in = disk.open("temp.qvx", OpenMode::kRead);
  char buf[10];
  EXPECT_EQ(in->read(buf, sizeof buf), 4u);
  EXPECT_EQ(in->getc(), -1);
  EXPECT_EQ(in->lastError(), PlatformError::kOther);
  disk.reading.failSeeks = true;
  EXPECT_FALSE(in->seek(0, Whence::kSet));

  disk.unopenable = {"temp.qvx"};
  disk.error = PlatformError::kNoAccess;
  EXPECT_EQ(disk.open("temp.qvx", OpenMode::kRead), nullptr);
  EXPECT_EQ(disk.lastError(), PlatformError::kNoAccess);
  disk.failRename = true;
  EXPECT_FALSE(disk.rename("TEMP.QVX", "NEW.QVX"));
  EXPECT_TRUE(memory.exists("TEMP.QVX"));
  // A failure of the wrapped disk is reported as the wrapped disk says.
  EXPECT_EQ(disk.open("MISSING", OpenMode::kRead), nullptr);
  EXPECT_EQ(disk.lastError(), PlatformError::kNotFound);
  ASSERT_EQ(disk.opens.size(), 3u);
  EXPECT_EQ(disk.opens[1].first, "temp.qvx");
}
