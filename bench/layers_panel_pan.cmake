# Two fingers pan a page of 10 drawing layers of 500 strokes each on the drawing screen with the real
# toolbar, once with the layers panel closed and once with it open: each move's repainted frame stays under
# 16 ms at the 99th percentile with the panel open, and within twice the closed figure.
dorvo_benchmark(layers_panel_pan_bench ${CMAKE_CURRENT_LIST_DIR}/layers_panel_pan_bench.cpp DEPS dorvo_appmodel dorvo_host)
