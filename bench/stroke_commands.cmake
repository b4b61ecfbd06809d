# A 500-sample brush stroke drawn through the stroke commands, deferred commit included, on a layer of
# 2,000 strokes: each continue under 0.5 ms at the 99th percentile, the end with its commit under 16 ms.
dorvo_benchmark(stroke_commands_bench ${CMAKE_CURRENT_LIST_DIR}/stroke_commands_bench.cpp DEPS dorvo_appmodel dorvo_host)
