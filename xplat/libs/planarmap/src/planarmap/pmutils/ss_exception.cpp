/*
 * Builds the library's exception and copies its text into the object, so it does not depend on the
 * caller's string.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

#include <cstring>

CSSException::CSSException(SSExpectionType type, const char* message) : fType(type) {
  const char* text = message ? message : DefaultText(type);
  std::strncpy(fText, text, kMaxTextLength);
  // strncpy adds no terminator when the text has kMaxTextLength characters or more, so the last
  // byte is set here.
  fText[kMaxTextLength] = 0;
}

const char* CSSException::DefaultText(SSExpectionType type) {
  switch (type) {
    case kSSAssertionFailure: return "assertion failure";
    case kSSOutOfMemory: return "out of memory";
    case kSSUserError: return "user error";
    case kSSUserAborted: return "user aborted";
    case kSSUnimplemented: return "unimplemented code reached";
  }
  return "unknown exception type";
}

void SSRaiseError(SSExpectionType type, const char* message) { throw CSSException(type, message); }
