# Area offsets of fitted freehand strokes through the drawing core's figure offset.
dorvo_benchmark(figure_offset_bench ${CMAKE_CURRENT_LIST_DIR}/figure_offset_bench.cpp DEPS dorvo_sketch)
