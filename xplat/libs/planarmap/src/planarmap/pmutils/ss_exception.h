#pragma once

#include <exception>

// The one exception type of the planar-map library. It never leaves the library: the entry points
// catch it and record an error code instead.
enum SSExpectionType : int {
  kSSAssertionFailure = 0,
  kSSOutOfMemory = 1,
  kSSUserError = 2,
  kSSUserAborted = 3,
  kSSUnimplemented = 4,
};

class CSSException : public std::exception {
 public:
  static constexpr int kMaxTextLength = 119;

  CSSException(SSExpectionType type, const char* message);

  SSExpectionType Type() const { return fType; }
  const char* Text() const { return fText; }
  const char* what() const noexcept override { return fText; }

  // The text a raiser gets when it gives no message of its own.
  static const char* DefaultText(SSExpectionType type);

 private:
  SSExpectionType fType;
  char fText[kMaxTextLength + 1];
};

[[noreturn]] void SSRaiseError(SSExpectionType type, const char* message = nullptr);

// The note documents the call site only; a failed assertion always carries the default text.
inline void SSAssert(unsigned condition, const char* note = nullptr) {
  (void)note;
  if (condition == 0) SSRaiseError(kSSAssertionFailure, nullptr);
}
