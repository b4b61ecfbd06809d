# How long a tracking call keeps its caller: it checks its input and hands the hit to the processing queue.
dorvo_benchmark(analytics_tracking_bench ${CMAKE_CURRENT_LIST_DIR}/analytics_tracking_bench.cpp DEPS dorvo_analytics)
