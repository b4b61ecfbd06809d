# Rendering an artwork of 5,000 strokes into a 2048 × 2048 bitmap through the scene-graph renderer, against
# drawing the same outlines with QPainter directly: the renderer should stay within 1.3x.
find_package(Qt6 REQUIRED COMPONENTS Gui)
dorvo_benchmark(sketch_renderer_bench ${CMAKE_CURRENT_LIST_DIR}/sketch_renderer_bench.cpp DEPS dorvo_sketch Qt6::Gui)
