# A two-finger pan over a page of 5,000 strokes on the drawing screen, pushed on a navigation controller
# in a 1024 x 768 window with the brush tool selected: each touch move to its repainted frame (mode,
# command, observation, composited frame) under 8 ms at the 99th percentile.
dorvo_benchmark(sketch_screen_pan_bench ${CMAKE_CURRENT_LIST_DIR}/sketch_screen_pan_bench.cpp DEPS dorvo_appmodel dorvo_host)
