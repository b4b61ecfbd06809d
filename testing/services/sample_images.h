#pragma once
// Small real images for the doubles to serve: a JPEG of the given size in a colour made from a seed.

#include <string>

namespace test_services {

std::string sampleJPEG(int width, int height, unsigned seed = 0);

}  // namespace test_services
