# The asset picker's tile grid: one layout pass while scrolling a long grid of thumbnail tiles.
dorvo_benchmark(assetkit_grid_bench assetkit_grid_bench.cpp DEPS dorvo_assetkit dorvo_host)
