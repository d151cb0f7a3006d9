#include "mpeg/header_fields.h"

#include "platform/platform.h"

namespace {

struct FieldLine {
  const char* line;
  int code;
};

// Indexed by the two-bit version field.
constexpr FieldLine kVersions[4] = {
    {"\t\tMPEG version:\t2.5\n", kMpeg25},
    {"\t\tMPEG version:\tInvalid\n", kVersionReserved},
    {"\t\tMPEG version:\t2.0\n", kMpeg2},
    {"\t\tMPEG version:\t1.0\n", kMpeg1},
};

// Indexed by the two-bit layer field.
constexpr FieldLine kLayers[4] = {
    {"\t\tMPEG layer:\tInvalid\n", kLayerReserved},
    {"\t\tMPEG layer:\tIII\n", kLayer3},
    {"\t\tMPEG layer:\tII\n", kLayer2},
    {"\t\tMPEG layer:\tI\n", kLayer1},
};

// Indexed by the protection bit: 0 means a CRC follows the header.
constexpr const char* kProtect[2] = {
    "\t\tProtection bit:\tSet\n",
    "\t\tProtection bit:\tNot set\n",
};

constexpr const char* kPadding[2] = {
    "\t\tPadding bit:\tZero\n",
    "\t\tPadding bit:\tOne\n",
};

}  // namespace

int getBits(uint8_t base, int16_t index, int16_t n) {
  if (n > index || n <= 0) return base;
  int shift = index - n;
  // A field placed above the byte holds only the zeros shifted in.
  if (shift >= 8) return 0;
  int mask = n >= 8 ? 0xFF : (1 << n) - 1;
  return (base >> shift) & mask;
}

int printVersion(uint8_t myByte) {
  const FieldLine& v = kVersions[getBits(myByte, 5, 2)];
  cputs(v.line);
  return v.code;
}

int printLayer(uint8_t myByte) {
  const FieldLine& l = kLayers[getBits(myByte, 3, 2)];
  cputs(l.line);
  return l.code;
}

void printProtect(uint8_t myByte) { cputs(kProtect[getBits(myByte, 1, 1)]); }

void printPadBit(uint8_t myByte) { cputs(kPadding[getBits(myByte, 2, 1)]); }
