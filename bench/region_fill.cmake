# The paint bucket on a layer of 2,000 strokes, filling the area closed by 50 overlapping ones
# (setup, prepare and generate): under 150 ms.
dorvo_benchmark(region_fill_bench ${CMAKE_CURRENT_LIST_DIR}/region_fill_bench.cpp DEPS dorvo_sketch)
