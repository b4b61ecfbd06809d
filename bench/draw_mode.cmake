# A 500-sample stroke drawn by injected touches through the draw mode of the editing view, on a page of
# 2,000 strokes in a 1024 x 768 window: each touch move to its repainted frame under 8 ms at the 99th
# percentile.
dorvo_benchmark(draw_mode_bench ${CMAKE_CURRENT_LIST_DIR}/draw_mode_bench.cpp DEPS dorvo_appmodel dorvo_host)
