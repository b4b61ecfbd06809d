#pragma once

#include <cstdint>

// Multi-precision integers: arrays of 32-bit words, most significant word first, two's complement.
// Every number is passed as (pointer, word count); a shorter operand is sign-extended to the
// longer one's length. At most kMpiMaxWords words per number.

constexpr int kMpiMaxWords = 32;

// Copies src into dst; returns 1 when a dropped leading word was not the sign extension of the rest.
int mpiset(uint32_t* dst, int dn, const uint32_t* src, int sn);
void mpineg(uint32_t* a, int n);
int mpicmp(const uint32_t* a, int an, const uint32_t* b, int bn);
// a += b and a -= b, with bn <= an.
void mpiadd(uint32_t* a, int an, const uint32_t* b, int bn);
void mpisub(uint32_t* a, int an, const uint32_t* b, int bn);
// (hi, lo) = x * y + u + v, unsigned.
void mpimuladd1u(uint32_t& hi, uint32_t& lo, uint32_t x, uint32_t y, uint32_t u, uint32_t v);
// lo = u - x * y - v (mod 2^32), hi = what must be borrowed from the next word.
void mpimulsub1u(uint32_t& hi, uint32_t& lo, uint32_t x, uint32_t y, uint32_t u, uint32_t v);
// out[2] = x * y, signed.
void mpimul1(uint32_t* out, int32_t x, int32_t y);
// out[an + bn] = a * b, signed. out must not overlap a or b.
void mpimul(uint32_t* out, uint32_t* a, int an, uint32_t* b, int bn);
// Divides the unsigned (hi, lo) by d: 1 (q = 0, r = d) when the quotient would not fit, else 0.
int mpidiv1u(uint32_t& q, uint32_t& r, uint32_t hi, uint32_t lo, uint32_t d);
// Floored division a = quotient * b + remainder, with the remainder 0 or of the sign of b.
// quotient must hold n + 1 words, remainder bn words. Returns the number of quotient words
// (0 for a zero divisor).
int mpidiv(uint32_t* quotient, uint32_t* remainder, const uint32_t* a, int n, const uint32_t* b, int bn);
// a * 2^s for s > 0 (bits shifted out at the top are lost), floor(a / 2^-s) for s < 0.
void mpiscl(uint32_t* a, int n, int s);
