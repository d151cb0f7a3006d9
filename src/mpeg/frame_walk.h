// The frames of a stream that has no Xing or VBRI header to count them: a
// look at a few frames spread over the file tells a varying bit rate, and a
// walk from header to header counts the frames without decoding any.
#ifndef QUAVRIX_MPEG_FRAME_WALK_H_
#define QUAVRIX_MPEG_FRAME_WALK_H_

#include <cstddef>
#include <cstdint>

#include "mpeg/frame_header.h"
#include "platform/disk/file.h"

// How many points bitRatesDiffer reads at (the audio's start and end come
// with the tags' reads), and how far a walk goes: past that many bytes the
// rest of the audio is taken to be like the part walked.
constexpr int kRateSamples = 2;
constexpr int32_t kMaxWalkBytes = 64 << 20;

// Follows the frames that come one after another from bytes[at], a frame
// of first's stream, as far as bytes[0..n) holds them. True when one has
// another bit rate than the frame at `at`; *numFollowing: how many follow.
bool ratesVaryFrom(const uint8_t* bytes, size_t n, size_t at,
                   const FrameHeader& first, int* numFollowing);

// Looks at the first frame found after each of kRateSamples points spread
// evenly over the audio [firstAt, end) of file, whose first frame `first`
// stands at firstAt, and at the last one in `tail`, the tailSize bytes
// just before end that the caller has read already. firstConfirmed says
// that another frame follows the first (a chance header in stray bytes
// before the audio must not make a constant rate vary). True when the bit
// rates of the frames looked at (and those that follow them within the
// same read), and of the first when confirmed, are not all the same. A
// point where no frame is found (no audio there, damaged bytes) tells
// nothing.
bool bitRatesDiffer(File* file, int32_t firstAt, int32_t end,
                    const FrameHeader& first, bool firstConfirmed,
                    const uint8_t* tail, size_t tailSize);

// The playing time in seconds of the stream of `first`, counted frame by
// frame from firstAt to end. A header where the last frame's length points
// is taken on trust; where there is none (damaged bytes, a tag in between)
// the walk goes on from the next header that a second one follows at its
// length. Stops after maxBytes (kMaxWalkBytes) and scales the time up by
// the bytes left. False when no frame could be read.
bool walkedSeconds(File* file, int32_t firstAt, int32_t end,
                   const FrameHeader& first, int32_t maxBytes, double* seconds);

#endif  // QUAVRIX_MPEG_FRAME_WALK_H_
