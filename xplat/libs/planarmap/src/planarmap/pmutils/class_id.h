#pragma once

// Class identities of the region-method objects: a base class has a prime, and every derived class
// multiplies its base's identity by a further prime, so descent is divisibility.
unsigned NewClassID(unsigned base);
unsigned ClassIDConcat(unsigned a, unsigned b);
inline bool IsSubclass(unsigned id, unsigned base) { return base != 0 && id % base == 0; }
