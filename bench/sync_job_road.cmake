# Jobs of the function-call interface against the loopback cloud double: a first synchronisation of 200
# pages, and a job with nothing to do over 2,000 synchronised items.
dorvo_benchmark(sync_job_road_bench ${CMAKE_CURRENT_LIST_DIR}/sync_job_road_bench.cpp DEPS dorvo_sync dorvo_test_services)
