# Compositing a window of 40 layers (10 of them tiled, 2048 x 2048) after moving one layer: no content repaint.
dorvo_benchmark(quartz_composite_bench quartz_composite_bench.cpp DEPS dorvo_quartz)
