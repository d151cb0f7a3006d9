// Fixtures for the whole-program robustness tests: a small tree of MP3 files
// on the real disk, checksums to prove they were never written, a check that
// a catalogue's records are plausible, and a way to run the program with a
// file-size limit or without root's rights.
#ifndef QUAVRIX_TESTS_ROBUST_TREE_H_
#define QUAVRIX_TESTS_ROBUST_TREE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "e2e.h"
#include "pty_session.h"
#include "support/catalogue_dump.h"
#include "support/files.h"

// In a namespace of their own: the test binary is one program, and other
// harnesses have helpers of the same names.
namespace robust {

// The bytes of a small MP3 file: `frames` MPEG-1 Layer III frames at 128
// kbit/s, 44.1 kHz, then an ID3v1 tag with these texts (cut to 30 bytes).
std::string mp3Bytes(const std::string& title, const std::string& artist,
                     int frames = 3);

// Under root: MUSIC\A.MP3, MUSIC\B.MP3, MUSIC\ROCK\C.MP3, MUSIC\JAZZ\D.MP3
// and MUSIC\JAZZ\E.MP3. Returns the host paths of the five files.
std::vector<std::string> makeMusicTree(const std::string& root);

// FNV-1a of every file's bytes, by path.
std::map<std::string, uint64_t> checksums(
    const std::vector<std::string>& files);

// True when every record names one of `names` (upper case, as the program
// reports 8.3 names) with a directory number the header lists, and no name
// appears twice.
bool recordsPlausible(const CatalogueDump& c,
                      const std::vector<std::string>& names);

// Types command 1 over MUSIC with mode 1 on a terminal, prompt by prompt,
// from the main menu back to it.
void chooseMusicOnTerminal(PtySession* s);

// MUSIC\ROCK\BIG.MP3: 1 TiB with no frame sync, so the search reads every
// byte and no build run over it ends within a test's time, however fast the
// search; sparse, so it costs no disk space. A test ends the run itself.
void addLongFile(const std::string& root);

// Runs the program like runQuavrix (input a pipe, closed after `input`),
// set up as `setup` says.
RunResult runQuavrixWith(const std::string& startDir, const std::string& input,
                         const ChildSetup& setup, int timeoutSeconds = 30);

// The tests run as root, where file modes do not bind: the unreadable and
// read-only cases then run the program as nobody.
bool runningAsRoot();

}  // namespace robust

#endif  // QUAVRIX_TESTS_ROBUST_TREE_H_
