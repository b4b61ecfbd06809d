# Reading a figure's cached bounds, the renderer's most frequent question, and filling the cache.
dorvo_benchmark(sketch_figure_bounds_bench ${CMAKE_CURRENT_LIST_DIR}/sketch_figure_bounds_bench.cpp DEPS dorvo_sketch)
