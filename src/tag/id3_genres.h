// The genre numbers of ID3v1 and their names (the 80 of the format and the
// ones Winamp added), for turning an ID3v2 content type into the number.
#ifndef QUAVRIX_TAG_ID3_GENRES_H_
#define QUAVRIX_TAG_ID3_GENRES_H_

#include <cstddef>

constexpr int kNumGenres = 192;
// The ID3v1 block's genre byte when no genre is named.
constexpr int kNoGenre = 255;

// The number of the genre named by the n bytes at name, compared without
// regard to case, blanks or punctuation ("hip hop" is Hip-Hop); kNoGenre
// when no genre has that name.
int genreNumber(const char* name, size_t n);

#endif  // QUAVRIX_TAG_ID3_GENRES_H_
