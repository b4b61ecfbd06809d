# Filling many curved outlines through cg:: against QPainter on its own: the layer must cost under 10%.
find_package(Qt6 REQUIRED COMPONENTS Gui)
dorvo_benchmark(graphics_fill_bench graphics_fill_bench.cpp DEPS dorvo_graphics Qt6::Gui)
