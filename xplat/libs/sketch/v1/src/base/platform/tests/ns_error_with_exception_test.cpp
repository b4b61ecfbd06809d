/*
 * Throws exceptions of several kinds, converts them as a boundary handler would, and compares the
 * resulting errors by domain, code, user info and description. convertThrown() does the throwing
 * and catching for the conversion tests; the last test looks at the fault type directly, as the
 * conversion depends on which faults carry an error.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace base {
namespace {

// Catching by base reference keeps the thrown type, which the conversion finds by dynamic_cast. E
// must be the concrete type: throwing through a base reference would slice the copy.
template <class E>
ns::ErrorPtr convertThrown(const E& thrown) {
    try {
        throw thrown;
    } catch (const std::exception& e) {
        return NSErrorWithException(e);
    }
}

TEST(NSErrorWithException, FaultGivesItsOwnErrorObject) {
    const ns::ErrorPtr cause = ns::Error::make("NSCocoaErrorDomain", 4, {{ns::NSLocalizedDescriptionKey, "gone"}});
    const ns::ErrorPtr got = convertThrown(Fault(cause));
    EXPECT_EQ(got, cause);  // the very object, not a copy
}

TEST(NSErrorWithException, Table) {
    // Fault(1) carries no error, so it takes the same path as a bare BaseFault(1) and gets its
    // text from the code. Code 12 is ENOMEM.
    struct Case {
        const char* name;
        ns::ErrorPtr error;
        std::string domain;
        long code;
        bool hasUserInfo;
        std::string description;
    } cases[] = {
        {"fault from code 1", convertThrown(Fault(1)), "SketchError", 1, true, "The drawing file could not be read."},
        {"bare coded fault", convertThrown(BaseFault(1)), "SketchError", 1, true, "The drawing file could not be read."},
        {"bad_alloc", convertThrown(std::bad_alloc()), ns::NSPOSIXErrorDomain, 12, false, ""},
        {"logic_error", convertThrown(std::logic_error("Journal::endGroup()")), "SketchError", -1, true,
         "Journal::endGroup()"},
        {"out_of_range", convertThrown(std::out_of_range("layer index out of range")), "SketchError", -1, true,
         "layer index out of range"},
        {"utf-8 text", convertThrown(std::runtime_error("caf\xC3\xA9")), "SketchError", -1, true, "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.error, nullptr);
        EXPECT_EQ(c.error->domain(), c.domain);
        EXPECT_EQ(c.error->code(), c.code);
        EXPECT_EQ(!c.error->userInfo().empty(), c.hasUserInfo);
        // Without user info the description is the platform's own wording, so it is not compared.
        if (c.hasUserInfo) {
            EXPECT_EQ(c.error->localizedDescription(), c.description);
        }
    }
}

TEST(Fault, WhatIsEmptyAndCodeIsKept) {
    const Fault coded(1);
    EXPECT_STREQ(coded.what(), "");
    EXPECT_EQ(coded.code(), 1);
    EXPECT_EQ(coded.error(), nullptr);
    // The POSIX code 2 belongs to the wrapped error and does not become the fault's code.
    const Fault wrapped(ns::Error::posix(2));
    EXPECT_EQ(wrapped.code(), 0);
}

}  // namespace
}  // namespace base
