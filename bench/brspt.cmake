dorvo_benchmark(brspt_bench ${CMAKE_CURRENT_LIST_DIR}/brspt_bench.cpp DEPS dorvo_brspt)
