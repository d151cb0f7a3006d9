/*
 * Runs listPaths on a catalogue held in memory, with faults put into the reading or the output,
 * and checks the status and the error text. One catalogue serves four runs, each with its own
 * outputs.
 */
#include "app/list_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/memory_disk.h"
#include "platform/testing/string_output.h"

namespace {

// The header made here is 7 bytes: two zeros, the four characters "C:\M" and a closing zero. The
// length is passed because the zeros would otherwise end the string at once.
std::string catalogueOf(int numSongs) {
  std::string bytes(
      "\x00\x00"
      "C:\\M\0",
      7);
  for (int k = 0; k < numSongs; ++k) {
    MusicRecord r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.fileName, "SONG.MP3");
    uint8_t raw[kRecordSize];
    encodeRecord(r, raw);
    bytes.append(reinterpret_cast<const char*>(raw), kRecordSize);
  }
  return bytes;
}

CommandLine listOf(std::vector<std::string> paths) {
  CommandLine command;
  command.action = Action::kList;
  command.paths = std::move(paths);
  return command;
}

TEST(ListPaths, SaysWhatStoppedTheListing) {
  MemoryDisk memory;
  memory.file("LIST.QVX") = catalogueOf(30);
  FaultDisk faults(&memory);
  ScopedDisk useDisk(&faults);

  StringOutput out, err;
  EXPECT_EQ(listPaths(listOf({"list.qvx"}), &out, &err), 0);
  EXPECT_EQ(err.text(), "");

  // A read that fails in the second page of records.
  faults.reading.readRoom = 7 + 15 * kRecordSize;
  // The room covers the header and 15 of the 30 records, so the listing starts well and then
  // breaks off.
  StringOutput cutOut, cutErr;
  EXPECT_EQ(listPaths(listOf({"list.qvx"}), &cutOut, &cutErr), 1);
  EXPECT_EQ(cutErr.text(), "quavrix: list.qvx: input/output error\n");
  // Lifts the read limit, so the next two runs fail only through their outputs.
  faults.reading.readRoom = -1;

  StringOutput gone(500, StringOutput::Fault::kReaderGone), goneErr;
  EXPECT_EQ(listPaths(listOf({"list.qvx"}), &gone, &goneErr), 0);
  EXPECT_EQ(goneErr.text(), "");

  StringOutput full(500, StringOutput::Fault::kNoSpace), fullErr;
  EXPECT_EQ(listPaths(listOf({"list.qvx"}), &full, &fullErr), 1);
  EXPECT_EQ(fullErr.text(),
            "quavrix: write error: no space left on the device\n");
}

}  // namespace
