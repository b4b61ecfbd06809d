# The background save of an open page while the user keeps drawing: the processor time the main thread
# spends on one save (its snapshot, decisions and bookkeeping) on pages of 500, 2,000 and 5,000 strokes,
# under 8 ms on 5,000; the writing runs off the main thread.
dorvo_benchmark(background_save_bench ${CMAKE_CURRENT_LIST_DIR}/background_save_bench.cpp DEPS dorvo_appmodel dorvo_host)
