/*
 * Hands every path back unchanged and reports success.
 */
#include "platform/legacy_text.h"

bool legacyHostPath(const std::string& hostPath, std::string* legacy) {
  *legacy = hostPath;
  return true;
}
