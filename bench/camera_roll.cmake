# The photo-library screen over an album of camera-sized pictures: first tiles, and scrolling.
dorvo_benchmark(camera_roll_bench camera_roll_bench.cpp DEPS dorvo_assetkit dorvo_host)
