# The cost of the run loop's delayed performs, notification posts and key-path observation.
dorvo_benchmark(foundation_runtime_bench ${CMAKE_CURRENT_LIST_DIR}/foundation_runtime_bench.cpp DEPS dorvo_foundation)
