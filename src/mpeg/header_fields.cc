#include "mpeg/header_fields.h"

#include "platform/platform.h"

namespace {

struct FieldValue {
  const char* text;
  int code;
};

// Indexed by the two-bit version field.
constexpr FieldValue kVersions[4] = {
    {"2.5", kMpeg25},
    {"Invalid", kVersionReserved},
    {"2.0", kMpeg2},
    {"1.0", kMpeg1},
};

// Indexed by the two-bit layer field.
constexpr FieldValue kLayers[4] = {
    {"Invalid", kLayerReserved},
    {"III", kLayer3},
    {"II", kLayer2},
    {"I", kLayer1},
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

const char* versionText(uint8_t myByte) {
  return kVersions[getBits(myByte, 5, 2)].text;
}

int versionCode(uint8_t myByte) {
  return kVersions[getBits(myByte, 5, 2)].code;
}

const char* layerText(uint8_t myByte) {
  return kLayers[getBits(myByte, 3, 2)].text;
}

int layerCode(uint8_t myByte) { return kLayers[getBits(myByte, 3, 2)].code; }

bool crcFollows(uint8_t myByte) { return getBits(myByte, 1, 1) == 0; }

bool paddingBit(uint8_t myByte) { return getBits(myByte, 2, 1) == 1; }

int printVersion(uint8_t myByte) {
  cprintf("\t\tMPEG version:\t%s\n", versionText(myByte));
  return versionCode(myByte);
}

int printLayer(uint8_t myByte) {
  cprintf("\t\tMPEG layer:\t%s\n", layerText(myByte));
  return layerCode(myByte);
}

void printProtect(uint8_t myByte) {
  cputs(kProtect[crcFollows(myByte) ? 0 : 1]);
}

void printPadBit(uint8_t myByte) {
  cputs(kPadding[paddingBit(myByte) ? 1 : 0]);
}
