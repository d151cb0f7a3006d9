// The detail screen hands songs to quavrix-player through the real program:
// "c" queues, "z" plays, with a fake decoder on PATH.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "browse/test_catalogue.h"
#include "e2e.h"
#include "platform/scoped_temp_dir.h"
#include "player/fake_decoder.h"

namespace {

// Sets an environment variable for the guard's lifetime; the program under
// test inherits it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// C:\ and the host path with backslashes: drive C: is the host's root.
std::string dosPath(const std::string& host) {
  std::string dos = "C:" + host;
  for (char& c : dos) c = c == '/' ? '\\' : c;
  return dos;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(PlayerE2e, QueuedSongsPlayAfterTheOneChosen) {
  ScopedTempDir home;
  mkdir(home.file("music").c_str(), 0755);
  for (const char* name : {"SONG1.MP3", "SONG2.MP3", "SONG3.MP3"}) {
    std::ofstream(home.file("music/") + name) << "ID3";
  }
  const std::vector<uint8_t> catalogue =
      catalogueBytes(dosPath(home.file("music")), {},
                     {songRecord(1), songRecord(2), songRecord(3)});
  std::ofstream(home.file("temp.qvx"), std::ios::binary)
      .write(reinterpret_cast<const char*>(catalogue.data()),
             static_cast<std::streamsize>(catalogue.size()));
  makeFakeDecoder(home.file("bin"), "mpg123");

  RunResult r;
  {
    ScopedEnv path("PATH", home.file("bin"));
    ScopedEnv state("XDG_STATE_HOME", home.file("state"));
    ScopedEnv log("LOG", home.file("log"));
    // Song 1: queue it; song 2: queue it; song 3: play it.
    r = runQuavrix(home.path(), "3\nd1\ncncnzxm5\n");
  }
  ASSERT_FALSE(r.signaled);
  EXPECT_EQ(r.status, 0);
  const std::vector<DecoderCall> expected = {
      {"mpg123", home.file("music/SONG3.MP3")},
      {"mpg123", home.file("music/SONG1.MP3")},
      {"mpg123", home.file("music/SONG2.MP3")}};
  EXPECT_EQ(readDecoderCalls(home.file("log")), expected);
  EXPECT_EQ(readFile(home.file("state/quavrix/queue.m3u")), "#EXTM3U\n");
  // The detail screen is drawn again after each hand-off.
  int songThree = 0;
  for (const std::string& s : r.screens) {
    songThree += s.find("   3.\t\tArtist:\t\tArtist 3\n") != std::string::npos;
  }
  EXPECT_EQ(songThree, 2);
}
