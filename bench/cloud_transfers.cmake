# A 256 MiB upload and download through the cloud file system against the loopback cloud double.
dorvo_benchmark(cloud_transfers_bench ${CMAKE_CURRENT_LIST_DIR}/cloud_transfers_bench.cpp DEPS dorvo_sync dorvo_test_services)
