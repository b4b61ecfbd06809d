/*
 * Builds a message of the form "condition, file unit, line n" and throws a copy of a given
 * assertion.
 */
#include "xplat/libs/brspt/src/brs1_assertion.h"

brs1_assertion::brs1_assertion(const std::string& condition, const std::string& unit, int line)
    : brs1_exception<std::string>(condition + ", file " + unit + ", line " + std::to_string(line)) {}

void brs1_assertion::throw_assertion(const brs1_assertion& assertion) {
    throw brs1_assertion(assertion);
}
