# The paint bucket on a layer of 2,000 strokes fitted by the stroke builder, 40 of them inside the ring
# of strokes that closes the filled area (setup, prepare and generate): under 100 ms.
dorvo_benchmark(region_fill_bench ${CMAKE_CURRENT_LIST_DIR}/region_fill_bench.cpp DEPS dorvo_sketch)
