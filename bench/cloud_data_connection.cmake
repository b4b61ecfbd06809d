# The picker's cloud data connection: answers from its cache, and the memory warning.
dorvo_benchmark(cloud_data_connection_bench cloud_data_connection_bench.cpp
  DEPS dorvo_assetkit_network dorvo_test_services dorvo_test_http_server)
