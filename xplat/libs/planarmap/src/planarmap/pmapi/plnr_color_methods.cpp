/*
 * Gives default answers for colours that are bare handles: the top colour wins, nothing merges and
 * no two colours count as equal.
 */
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

void* TPlnrColorMethods::Copy(void* c) { return c; }
bool TPlnrColorMethods::IsNilPotent(void*) { return false; }
bool TPlnrColorMethods::KnocksOut(void* a, void*) { return IsNilPotent(a); }
void* TPlnrColorMethods::Composite(void* top, void*) { return Copy(top); }
bool TPlnrColorMethods::CompEqual(void*, void*, void*, void*) { return false; }
// Asks whether clear over a equals clear over b, so overriding CompEqual alone also changes this
// answer.
bool TPlnrColorMethods::Equivalent(void* a, void* b) { return CompEqual(fClearColor, fClearColor, a, b); }
bool TPlnrColorMethods::IsMerged(void*) { return false; }
bool TPlnrColorMethods::IsMergable(void*, void*) { return false; }
void* TPlnrColorMethods::Merge(void* a, void*) { return a; }
void TPlnrColorMethods::DeleteColor(void*) {}
void TPlnrColorMethods::DeleteAll() {}
// There is no default order, so methods whose colours get compared must override this.
int TPlnrColorMethods::Compare(void*, void*) { SSRaiseError(kSSUnimplemented); }
void TPlnrColorMethods::DbgStr(void*, char* buffer, std::size_t length) {
  if (buffer && length >= 1) buffer[0] = 0;
}
