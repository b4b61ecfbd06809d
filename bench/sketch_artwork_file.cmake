# Saving and loading a drawing of 5,000 strokes through the drawing file: at least 100 MB/s to
# save and 50 MB/s to load.
dorvo_benchmark(sketch_artwork_file_bench ${CMAKE_CURRENT_LIST_DIR}/sketch_artwork_file_bench.cpp DEPS dorvo_sketch)
