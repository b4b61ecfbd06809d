# Opening a document of 5,000 strokes for editing (unpack, read, load and install the drawing) under
# 300 ms; closing it after one more stroke (write, pack, unlock) under 600 ms.
dorvo_benchmark(page_open_close_bench ${CMAKE_CURRENT_LIST_DIR}/page_open_close_bench.cpp DEPS dorvo_appmodel)
