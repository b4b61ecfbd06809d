# Colour capture of a generated 2048 × 2048 photograph-like picture: the background share (the reduced
# pixel copy and theme extraction) under 400 ms; the main thread's share (the five colours and places
# published on the capture state, with the capture screen's four observers) under 1 ms.
dorvo_benchmark(color_capture_bench ${CMAKE_CURRENT_LIST_DIR}/color_capture_bench.cpp DEPS dorvo_framework)
