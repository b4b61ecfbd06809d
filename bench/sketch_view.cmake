dorvo_benchmark(sketch_view_bench ${CMAKE_CURRENT_LIST_DIR}/sketch_view_bench.cpp DEPS dorvo_sketch)
