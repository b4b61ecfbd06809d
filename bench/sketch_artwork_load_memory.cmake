# Loading a drawing of 20,000 fitted strokes: time, and peak memory beside the drawing's own size.
# The reader streams the file, so the peak should stay near what the loaded drawing holds.
dorvo_benchmark(sketch_artwork_load_memory_bench ${CMAKE_CURRENT_LIST_DIR}/sketch_artwork_load_memory_bench.cpp DEPS dorvo_sketch)
