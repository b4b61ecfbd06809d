#pragma once

namespace SSUtils {

int Max(int a, int b, int c);
// Smallest k with 2^k >= a; 0 for a <= 1.
int CeilLog2(int a);
int CeilLog2Uns(unsigned a);
// Largest k with 2^k <= a; -1 for a <= 0.
int FloorLog2(int a);
// Copies the 32-bit words of [dst, dstEnd) from src; the ranges may overlap.
void* BlockCopy(void* dst, void* dstEnd, void* src);

}  // namespace SSUtils
